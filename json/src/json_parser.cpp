// The byte-driven state machine that fills the node list.

#include "json/json_document.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "bare_value_kind.h"
#include "path_index.h"
#include "stop_bytes.h"
#include "platform/codepage.h"

namespace fernwick {

namespace {

bool is_blank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

bool is_line_break(char byte)
{
    return byte == '\r' || byte == '\n';
}

// The bytes that end a run a state only collects: those its rule does
// something else with. A zero byte is never collected (a text ends at it).
constexpr StopBytes kKeyStops(std::string_view("\"\r\n\0", 4));
constexpr StopBytes kStringStops(std::string_view("\"\\\r\n\0", 5));
constexpr StopBytes kBareValueStops(std::string_view(",]} \t\r\n\0", 8));

// Entry `entry` (1-based) of a counter list, adding zero entries as needed.
int& counter_entry(std::vector<int>& counters, int entry)
{
    if (counters.size() < static_cast<std::size_t>(entry))
        counters.resize(static_cast<std::size_t>(entry), 0);
    return counters[static_cast<std::size_t>(entry - 1)];
}

// Entry `entry` of a counter list, reset for the next sibling container; 0
// when the list is shorter.
int take_count(std::vector<int>& counters, int entry)
{
    if (counters.size() < static_cast<std::size_t>(entry))
        return 0;
    return std::exchange(counters[static_cast<std::size_t>(entry - 1)], 0);
}

// `count` between `open` and `close`: "[3]", "{ 2 }".
Text enclosed_count(std::string_view open, int count, std::string_view close)
{
    char bytes[32];
    char* end = std::copy(open.begin(), open.end(), bytes);
    end = std::to_chars(end, end + 12, count).ptr;
    end = std::copy(close.begin(), close.end(), end);
    return Text::of_zero_free(std::string_view(bytes, static_cast<std::size_t>(end - bytes)));
}

// The name of the next element of an array, counted in `counter`.
Text next_element_name(int& counter)
{
    counter += 1;
    return enclosed_count("[", counter - 1, "]");
}

[[noreturn]] void end_program(const Text& message)
{
    std::fputs((platform::text_to_utf8(message) + "\n").c_str(), stderr);
    std::abort();
}

} // namespace

JsonDocument::JsonDocument() = default;

JsonDocument::~JsonDocument() = default;

void JsonDocument::clear()
{
    pathIndex_.reset();
    nodes_.clear();
    stateStack_.clear();
    elementCounters_.clear();
    memberCounters_.clear();
    commaMark_ = 0;
    escapePending_ = false;
    builder_.clear();
}

bool JsonDocument::parseText(const Text& text)
{
    return parse(text.view());
}

bool JsonDocument::parseBytes(const ByteBuffer& bytes)
{
    return parse(bytes_view(bytes));
}

void JsonDocument::feedBytes(const ByteBuffer& bytes)
{
    feed(bytes_view(bytes));
}

void JsonDocument::feedText(const Text& text)
{
    feed(text.view());
}

bool JsonDocument::parse(std::string_view bytes)
{
    clear();
    nodes_.reserve(static_cast<int>(bytes.size() / 16));
    feed(bytes);
    return nodes_.count() > 1;
}

// Runs of bytes that a key, string or bare value only collects go into the
// builder at once; every other byte goes through the rule of the top state.
// A key, string or bare value that one run holds whole becomes its node's
// text straight from the input, without passing through the builder.
void JsonDocument::feed(std::string_view bytes)
{
    pathIndex_.reset();
    while (!bytes.empty()) {
        const std::size_t run = collectedRun(bytes);
        if (run == 0) {
            const bool inBareValue = !stateStack_.empty() && stateStack_.back() == State::bareValue;
            onByte(bytes.front());
            // A byte that starts a bare value is read again as its first
            // byte.
            if (!inBareValue && !stateStack_.empty() && stateStack_.back() == State::bareValue)
                continue;
            bytes.remove_prefix(1);
            continue;
        }
        if (run < bytes.size() && builder_.length() == 0 && finishWholeRun(bytes.substr(0, run), bytes[run])) {
            bytes.remove_prefix(run + 1);
            continue;
        }
        builder_.append(bytes.substr(0, run));
        // A string's ordinary byte ends any escape.
        if (stateStack_.back() == State::string)
            escapePending_ = false;
        bytes.remove_prefix(run);
    }
}

// What the rule of the top state does with the builder holding `run` and
// then the byte `end`, when `end` finishes the key or value.
bool JsonDocument::finishWholeRun(std::string_view run, char end)
{
    switch (stateStack_.back()) {
    case State::key:
        if (end != '"')
            return false;
        currentNode().name = Text::of_zero_free(run);
        setTopState(State::afterKey);
        return true;
    case State::string:
        // The run's bytes are ordinary, so no escape is pending at `end`.
        if (end != '"')
            return false;
        escapePending_ = false;
        currentNode().kind = json_kind::kString;
        currentNode().value = Text::of_zero_free(run);
        pop();
        return true;
    case State::bareValue:
        if (end != ',' && end != ']' && end != '}')
            return false;
        finishBareValue(Text::of_zero_free(run), end);
        return true;
    default: return false;
    }
}

std::size_t JsonDocument::collectedRun(std::string_view bytes) const
{
    if (stateStack_.empty())
        return 0;
    switch (stateStack_.back()) {
    case State::key: return kKeyStops.runLength(bytes);
    case State::string: return kStringStops.runLength(bytes);
    case State::bareValue: return kBareValueStops.runLength(bytes);
    default: return 0;
    }
}

void JsonDocument::onByte(char byte)
{
    if (stateStack_.empty()) {
        onRootByte(byte);
        return;
    }
    switch (stateStack_.back()) {
    case State::object: onObjectByte(byte); break;
    case State::array: onArrayByte(byte); break;
    case State::key: onKeyByte(byte); break;
    case State::afterKey: onAfterKeyByte(byte); break;
    case State::valueStart: onValueStartByte(byte); break;
    case State::string: onStringByte(byte); break;
    case State::bareValue: onBareValueByte(byte); break;
    }
}

// A new outermost container starts a new document; everything else outside
// one is skipped.
void JsonDocument::onRootByte(char byte)
{
    if (byte != '{' && byte != '[')
        return;
    const bool object = byte == '{';
    nodes_.clear();
    nodes_.append(JsonNode{"JSON", object ? "{ 0 }" : "[ 0 ]"});
    nodeIndexStack_.assign(1, 1);
    // The root sits at level 1 and its members one level deeper; its own
    // level and kind are set when it closes.
    depth_ = 2;
    stateStack_.push_back(object ? State::object : State::array);
    nodeIndexStack_.push_back(1);
}

void JsonDocument::onObjectByte(char byte)
{
    if (byte == '"')
        openLevel(State::key);
    else if (byte == '}')
        closeObject();
}

// A key ends at the first double quote: backslashes are ordinary bytes here.
void JsonDocument::onKeyByte(char byte)
{
    if (byte == '"') {
        currentNode().name = builder_.getText();
        setTopState(State::afterKey);
    } else if (!is_line_break(byte)) {
        builder_.append(std::string_view(&byte, 1));
    }
}

void JsonDocument::onAfterKeyByte(char byte)
{
    if (byte == ':')
        setTopState(State::valueStart);
}

void JsonDocument::onArrayByte(char byte)
{
    if (byte == '{') {
        openLevel(State::object);
    } else if (byte == ']') {
        closeArray();
    } else if (byte == ',') {
        // No node since the previous comma: the element between the two is
        // missing.
        const int count = nodes_.count();
        if (count == commaMark_) {
            insertEmptyElement();
            commaMark_ = count + 1;
        } else {
            commaMark_ = count;
        }
    } else if (!is_blank(byte)) {
        openLevel(State::valueStart);
        onValueStartByte(byte);
    }
}

void JsonDocument::onValueStartByte(char byte)
{
    if (byte != '[') {
        onValueStartByteNoArray(byte);
        return;
    }
    builder_.clear();
    setTopState(State::array);
    depth_ += 1;
}

void JsonDocument::onValueStartByteNoArray(char byte)
{
    if (is_blank(byte))
        return;
    switch (byte) {
    case '{':
        // The member or element being read becomes the open object.
        builder_.clear();
        setTopState(State::object);
        depth_ += 1;
        return;
    case ',':
    case '}':
    case ']':
        currentNode().kind = json_kind::kNull;
        currentNode().value = Text();
        pop();
        if (byte == '}')
            onObjectByte(byte);
        return;
    case '"':
        builder_.clear();
        setTopState(State::string);
        return;
    default:
        // The byte itself is read again in the new state (see feed).
        builder_.clear();
        setTopState(State::bareValue);
        return;
    }
}

// Escapes stay in the value as written; the scan is byte-wise, so the second
// byte of a double-byte character can count as a backslash.
void JsonDocument::onStringByte(char byte)
{
    if (byte == '"' && !escapePending_) {
        currentNode().kind = json_kind::kString;
        currentNode().value = builder_.getText();
        pop();
        return;
    }
    if (is_line_break(byte))
        return;
    builder_.append(std::string_view(&byte, 1));
    escapePending_ = byte == '\\' ? !escapePending_ : false;
}

void JsonDocument::onBareValueByte(char byte)
{
    if (byte != ',' && byte != ']' && byte != '}') {
        if (!is_blank(byte))
            builder_.append(std::string_view(&byte, 1));
        return;
    }
    finishBareValue(builder_.getText(), byte);
}

void JsonDocument::finishBareValue(Text value, char byte)
{
    currentNode().kind = bare_value_kind(value);
    currentNode().value = std::move(value);
    pop();
    if (byte == '}')
        onObjectByte(byte);
    else if (byte == ']' || stateStack_.back() == State::array)
        onArrayByte(byte);
}

int JsonDocument::取当前节点索引() const
{
    if (nodeIndexStack_.empty())
        end_program("取当前节点索引() 节点索引记录数量为空，程序即将崩溃！");
    const int index = nodeIndexStack_.back();
    if (index > nodes_.count())
        end_program("取当前节点索引() 节点索引记录超出，程序即将崩溃！");
    return index;
}

// Called as openLevel(key) in an object, openLevel(object) and
// openLevel(valueStart) in an array, and, on malformed input closed with the
// wrong bracket, openLevel(valueStart) in an object.
void JsonDocument::openLevel(State state)
{
    const State parent = stateStack_.back();
    stateStack_.push_back(state);
    JsonNode node;
    if (state == State::valueStart && parent == State::array)
        node.name = next_element_name(counter_entry(elementCounters_, depth_ + 1));
    if (state == State::object) {
        node.kind = json_kind::kObject;
        depth_ += 1;
        node.value = "{ 0 }";
        if (parent == State::array)
            node.name = next_element_name(counter_entry(elementCounters_, depth_));
    }
    if (state == State::key && parent == State::object)
        counter_entry(memberCounters_, depth_) += 1;
    node.level = depth_;
    builder_.clear();
    nodes_.append(std::move(node));
    nodeIndexStack_.push_back(nodes_.count());
}

void JsonDocument::closeObject()
{
    JsonNode& object = nodes_.at(取当前节点索引());
    object.value = enclosed_count("{ ", take_count(memberCounters_, depth_), " }");
    depth_ -= 1;
    object.kind = json_kind::kObject;
    object.level = depth_;
    pop();
}

void JsonDocument::closeArray()
{
    const int index = 取当前节点索引();
    // A trailing comma counts as one more, empty element.
    if (nodes_.count() == commaMark_)
        insertEmptyElement();
    JsonNode& array = nodes_.at(index);
    array.value = enclosed_count("[ ", take_count(elementCounters_, depth_ + 1), " ]");
    depth_ -= 1;
    array.kind = json_kind::kArray;
    array.level = depth_;
    pop();
}

void JsonDocument::insertEmptyElement()
{
    openLevel(State::valueStart);
    onValueStartByte(',');
}

void JsonDocument::pop()
{
    stateStack_.pop_back();
    nodeIndexStack_.pop_back();
}

} // namespace fernwick
