/*
 * Turns what an album discovery or a picture-post search met into the one trouble, if any, that
 * identification reports. Each function checks its cases in a fixed order, and the first that
 * holds wins.
 */
#include "identification_trouble.h"

namespace fernwick {

using Kind = IdentificationTrouble::Kind;

IdentificationTrouble album_trouble(const Text& uploader_id, const AlbumDiscovery& album)
{
    if (uploader_id.empty())
        return {Kind::no_identifier};
    if (album.no_such_uploader)
        return {Kind::no_such_uploader};
    if (album.trouble)
        return {Kind::unreachable, album.trouble};
    return {Kind::no_pictures};
}

// A stopped search reports nothing, ahead of every other check. An empty identifier is trouble
// only when nothing was found. A failed listing counts as unreachable only when no page was read;
// otherwise it falls through to the later checks.
std::optional<IdentificationTrouble> search_trouble(const Text& uploader_id, const PicturePostsReport& report,
                                                    int pictures_found)
{
    if (report.end == PicturePostsEnd::stopped)
        return std::nullopt;
    if (uploader_id.empty() && pictures_found == 0)
        return IdentificationTrouble{Kind::no_identifier};
    // Its first listing page failed: the search could not ask the service at all.
    if (report.end == PicturePostsEnd::listing_failed && report.pages == 0)
        return IdentificationTrouble{Kind::unreachable, report.listing_trouble};
    if (report.end == PicturePostsEnd::refused)
        return IdentificationTrouble{Kind::refused};
    if (report.incomplete())
        return IdentificationTrouble{Kind::incomplete};
    if (pictures_found == 0)
        return IdentificationTrouble{Kind::no_pictures};
    return std::nullopt;
}

} // namespace fernwick
