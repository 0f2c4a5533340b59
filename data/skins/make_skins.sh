#!/usr/bin/env bash
# Writes the eighteen skins the desktop program carries into this folder:
# skin-N-light.she and skin-N-dark.she for the nine looks N = 1..9, each to
# the exact size the program's skin table gives it. README.md describes the
# format. Stops with a message if a skin's colours are hard to read or if a
# skin's settings and notes do not fit its size.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A skin is written to NAME.tmp first; a failed run leaves none behind.
trap 'rm -f "$here"/*.she.tmp' EXIT

# The size in bytes of every carried skin, from the program's skin table.
declare -A size=(
    [1-light]=4343  [1-dark]=4349
    [2-light]=5784  [2-dark]=5798
    [3-light]=11295 [3-dark]=11299
    [4-light]=7606  [4-dark]=7613
    [5-light]=5179  [5-dark]=5176
    [6-light]=3553  [6-dark]=3525
    [7-light]=4219  [7-dark]=4228
    [8-light]=3687  [8-dark]=3691
    [9-light]=7573  [9-dark]=7579
)

# The colour keys every carried skin sets, in the order it writes them.
keys=(window text field button button-text button-hover button-pressed border
      accent progress tab tab-selected selection selection-text link disabled-text)

# The pairs whose contrast each skin states in its notes, as
# "foreground background least-ratio". A skin below a least ratio is refused.
pairs=(
    "text window 4.5"
    "text field 4.5"
    "button-text button 4.5"
    "button-text button-hover 4.5"
    "button-text button-pressed 4.5"
    "button-text tab 4.5"
    "button-text tab-selected 4.5"
    "selection-text selection 4.5"
    "link window 4.5"
    "disabled-text window 3"
)

fail() {
    printf 'make_skins.sh: %s\n' "$*" >&2
    exit 1
}

# Prints TEXT as notes lines: "# " and words, at most 72 characters a line.
notes_paragraph() {
    printf '%s\n' "$1" | awk '{
        line = "#"
        for (i = 1; i <= NF; i++) {
            if (length(line) + 1 + length($i) > 72) { print line; line = "#" }
            line = line " " $i
        }
        print line
    }'
}

# Reads "key colour" lines on standard input and prints the contrast notes
# for every pair; fails naming each pair below its least ratio.
contrast_notes() {
    awk -v pairs="$(printf '%s\n' "${pairs[@]}")" '
        function channel(hex,   v) {
            v = (index("0123456789abcdef", substr(hex, 1, 1)) - 1) * 16 \
              + index("0123456789abcdef", substr(hex, 2, 1)) - 1
            v = v / 255
            return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ^ 2.4
        }
        function luminance(c) {
            return 0.2126 * channel(substr(c, 2, 2)) \
                 + 0.7152 * channel(substr(c, 4, 2)) \
                 + 0.0722 * channel(substr(c, 6, 2))
        }
        { colour[$1] = $2 }
        END {
            count = split(pairs, line, "\n")
            bad = 0
            for (i = 1; i <= count; i++) {
                split(line[i], p, " ")
                a = luminance(colour[p[1]]); b = luminance(colour[p[2]])
                ratio = a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05)
                printf "#   %-42s %5.2f:1 (%s:1 or more)\n", p[1] " on " p[2], ratio, p[3]
                if (ratio < p[3]) {
                    printf "%s on %s is %.2f:1, below %s:1\n", p[1], p[2], ratio, p[3] > "/dev/stderr"
                    bad = 1
                }
            }
            exit bad
        }'
}

# Prints COUNT bytes of filler lines: "#" and dots, each line at most 72
# characters before its LF, as few lines as can hold COUNT and as equal in
# length as possible, the longer ones first.
filler() {
    awk -v count="$1" 'BEGIN {
        if (count == 0) exit
        lines = int((count + 72) / 73)
        for (i = 1; i <= lines; i++) {
            bytes = int(count / lines) + (i <= count % lines ? 1 : 0)
            text = "#"
            for (j = 2; j < bytes; j++) text = text "."
            print text
        }
    }'
}

# Writes skin-N-VARIANT.she from the look's name, its description, the
# variant's own sentence and the variant's "key colour" lines.
write_skin() {
    local number=$1 variant=$2 name=$3 about=$4 form=$5 colours=$6
    local file="$here/skin-$number-$variant.she" want=${size[$number-$variant]}
    local key value settings="" contrast used

    for key in "${keys[@]}"; do
        value=$(awk -v k="$key" '$1 == k { print $2 }' <<<"$colours")
        [[ $value =~ ^#[0-9a-f]{6}$ ]] || fail "skin $number $variant: $key is '$value', not #rrggbb"
        settings+="$key=$value"$'\n'
    done
    contrast=$(contrast_notes <<<"$colours") || fail "skin $number $variant ($name) is hard to read"

    {
        printf '.SHE 1\n'
        printf 'name=%s\n' "$name"
        printf 'variant=%s\n' "$variant"
        printf '%s' "$settings"
        printf '\n'
        printf '# %s, %s form\n#\n' "$name" "$variant"
        notes_paragraph "$about"
        printf '#\n'
        notes_paragraph "$form"
        printf '#\n'
        notes_paragraph "Contrast of the pairs the windows show most, as the WCAG 2 ratio of their relative luminances:"
        printf '%s\n#\n' "$contrast"
        notes_paragraph "Everything from the first '#' line to the end of the file is notes, which the skin engine does not read. The filler lines below only bring the file to the size the program's skin table gives it."
    } >"$file.tmp"

    used=$(wc -c <"$file.tmp")
    ((used <= want)) || fail "skin $number $variant: settings and notes take $used bytes, more than its size $want"
    ((want - used != 1)) || fail "skin $number $variant: one byte is left, which no filler line can take"
    filler $((want - used)) >>"$file.tmp"
    used=$(wc -c <"$file.tmp")
    ((used == want)) || fail "skin $number $variant: wrote $used bytes instead of $want"
    mv "$file.tmp" "$file"
}

light_form="This is the light form: dark text on pale grounds, for bright rooms and daylight."
dark_form="This is the dark form: pale text on deep grounds, for dim rooms and evening work. The accent is lifted so that it stays clear against the dark window."

# Writes both forms of look NUMBER called NAME from the table on standard
# input: one line per colour key with its light and its dark colour.
look() {
    local number=$1 name=$2 about=$3 table
    table=$(cat)
    write_skin "$number" light "$name" "$about" "$light_form" "$(awk '{ print $1, $2 }' <<<"$table")"
    write_skin "$number" dark "$name" "$about" "$dark_form" "$(awk '{ print $1, $3 }' <<<"$table")"
}

look 1 "Fern" "Fernwick's own green, taken from the fern of its icon: the grey-green of a frond in shade for the window, and the fern's leaf green for the accent, the progress bar and the selection." <<'EOF'
window          #f1f5ee #1b211a
text            #1d2b1a #e3ecdf
field           #ffffff #141913
button          #dde8d6 #2b3529
button-text     #1d2b1a #e3ecdf
button-hover    #cfe0c5 #354233
button-pressed  #b9d0ab #405040
border          #9bb28f #4b5c47
accent          #2e7d32 #81c784
progress        #388e3c #6fb463
tab             #e3ebdd #232b22
tab-selected    #f1f5ee #1b211a
selection       #2e7d32 #81c784
selection-text  #ffffff #0f160e
link            #27692b #93d487
disabled-text   #7a8775 #7a8676
EOF

look 2 "Slate" "Cool blue-greys like split roofing slate, quiet enough to step back behind the pictures, with a dark steel blue for the accent." <<'EOF'
window          #eef1f4 #1c2128
text            #1f2933 #dfe5ec
field           #ffffff #15191f
button          #dde3ea #2a313b
button-text     #1f2933 #dfe5ec
button-hover    #cfd7e1 #343d49
button-pressed  #bcc7d4 #3f4a58
border          #98a5b3 #4a5563
accent          #3b5b7d #8fb3d9
progress        #4a6f96 #7aa2cc
tab             #e3e8ee #232931
tab-selected    #eef1f4 #1c2128
selection       #3b5b7d #8fb3d9
selection-text  #ffffff #111820
link            #2e5a8a #9cc1e6
disabled-text   #78838f #76818d
EOF

look 3 "Sand" "Warm beige and dune colours, soft on the eyes in a bright room, with a deep ochre for the accent." <<'EOF'
window          #f6f1e7 #24201a
text            #33291b #eee5d3
field           #fffdf8 #1c1914
button          #e9dfcb #363026
button-text     #33291b #eee5d3
button-hover    #e0d2b8 #413a2e
button-pressed  #d3c19f #4d4536
border          #b8a580 #5e5442
accent          #8f6320 #d9b36c
progress        #a8772a #c9a25a
tab             #eee6d6 #2c271f
tab-selected    #f6f1e7 #24201a
selection       #8f6320 #d9b36c
selection-text  #ffffff #1c1710
link            #80540f #e3c07f
disabled-text   #887e6c #8a816f
EOF

look 4 "Harbour" "The blues of a harbour at midday: pale water for the window and the fields, deep harbour blue for the accent." <<'EOF'
window          #eef4f7 #10202a
text            #132b3a #dcebf2
field           #ffffff #0b171e
button          #d6e6ee #1c3240
button-text     #132b3a #dcebf2
button-hover    #c4dbe7 #243e4f
button-pressed  #aacbdc #2d4b5f
border          #86aec2 #3a5a6e
accent          #1b6a8f #5fb4da
progress        #2379a2 #4aa3cc
tab             #dfebf1 #162834
tab-selected    #eef4f7 #10202a
selection       #1b6a8f #5fb4da
selection-text  #ffffff #08141b
link            #145c80 #7cc4e4
disabled-text   #72869a #6f8593
EOF

look 5 "Heather" "Muted moorland purples and greys, with the colour of heather in flower for the accent." <<'EOF'
window          #f4f0f5 #201b24
text            #2b2130 #ebe2f0
field           #ffffff #18141b
button          #e5dcea #312938
button-text     #2b2130 #ebe2f0
button-hover    #d9cce0 #3b3243
button-pressed  #c8b6d2 #473c51
border          #a895b4 #564a61
accent          #6e4a86 #b996d0
progress        #7d5896 #a885c2
tab             #ebe4ef #28222d
tab-selected    #f4f0f5 #201b24
selection       #6e4a86 #b996d0
selection-text  #ffffff #17111b
link            #64407c #c7a8dc
disabled-text   #837889 #857b8c
EOF

look 6 "Terracotta" "Fired-clay reds and warm plaster, with a burnt orange for the accent." <<'EOF'
window          #f7f0eb #251a16
text            #3a1f14 #f1e2da
field           #fffaf7 #1d1411
button          #ecd9ce #3a2a23
button-text     #3a1f14 #f1e2da
button-hover    #e4c9b9 #46332a
button-pressed  #d8b49f #543d33
border          #c09682 #654a3e
accent          #a94d2a #e58a63
progress        #bb5a34 #d97a52
tab             #f0e3da #2d201b
tab-selected    #f7f0eb #251a16
selection       #a94d2a #e58a63
selection-text  #ffffff #1d110c
link            #973f1e #efa07e
disabled-text   #8a7870 #8e7a70
EOF

look 7 "Glacier" "Icy whites and glacial teal, the coolest and barest of the looks." <<'EOF'
window          #f0f7f8 #0f1e22
text            #17313a #dff1f4
field           #ffffff #0a1619
button          #d9ecef #1a3036
button-text     #17313a #dff1f4
button-hover    #c6e2e7 #213b42
button-pressed  #acd3da #2a4850
border          #8dbcc4 #37585f
accent          #1f7a87 #6fd0dc
progress        #2a8c99 #58c0cd
tab             #e2f1f3 #14262b
tab-selected    #f0f7f8 #0f1e22
selection       #1f7a87 #6fd0dc
selection-text  #ffffff #061418
link            #176570 #8adbe5
disabled-text   #74878b #6c858a
EOF

look 8 "Amber" "Honey and amber golds, warm as lamplight, with a deep amber for the accent." <<'EOF'
window          #fbf5e9 #221b0f
text            #2e2210 #f5e9cf
field           #fffdf7 #1a140a
button          #f1e2c2 #362b17
button-text     #2e2210 #f5e9cf
button-hover    #ebd5a8 #42351c
button-pressed  #e0c386 #504023
border          #c9a765 #63502c
accent          #9a5a00 #f0ad3c
progress        #b86e00 #e09c2a
tab             #f5ead3 #2a2213
tab-selected    #fbf5e9 #221b0f
selection       #9a5a00 #f0ad3c
selection-text  #ffffff #1a1205
link            #8a5000 #f5bf62
disabled-text   #8a7f68 #8d8166
EOF

look 9 "Rosewood" "Dusky rose and the dark red-brown of rosewood, with a wine red for the accent." <<'EOF'
window          #f8f0f1 #231618
text            #33191e #f2e0e3
field           #ffffff #1b1012
button          #ecd8db #3a2428
button-text     #33191e #f2e0e3
button-hover    #e3c6cb #462c31
button-pressed  #d6afb6 #55353b
border          #bb8d95 #66434a
accent          #8e2f44 #e0899a
progress        #a33a52 #d17588
tab             #f1e3e5 #2b1b1e
tab-selected    #f8f0f1 #231618
selection       #8e2f44 #e0899a
selection-text  #ffffff #1d0d10
link            #7d2538 #eb9fae
disabled-text   #8a787b #8f777b
EOF
