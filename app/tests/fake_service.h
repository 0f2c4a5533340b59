#pragma once

// The service as the tests see it: an HTTPS server that answers for both API
// hosts (reached through connect-to rules) from replies the test sets, and
// a plain HTTP server for the avatar and the pictures. The user's cache
// folder is one of the service's own meanwhile, empty at first.

#include <string>
#include <vector>

#include "test_support/http_server.h"
#include "test_support/scoped_cache_folder.h"
#include "test_support/scoped_diagnostics.h"

namespace fernwick::app_testing {

inline constexpr const char* kProfilePath = "/x/space/acc/info";
inline constexpr const char* kAlbumPath = "/link_draw/v1/doc/doc_list";

class FakeService {
public:
    FakeService();

    // The profile reply: an avatar served by the picture server, and the name
    // (UTF-8); sent after `silence_milliseconds` of silence.
    void set_profile(const std::string& name_utf8, int silence_milliseconds = 0);
    // The album reply: one post per entry, each with that many pictures, whose
    // addresses are picture_url(1), picture_url(2), ... in album order.
    void set_album(const std::vector<int>& pictures_per_post);
    // The profile, the avatar and an album of one post of `count` pictures,
    // each on a connection kept open for the next request, so that many
    // identifications in a row cost no new handshake each.
    void set_album_on_kept_connections(int count);
    // An album of one post whose pictures are served with large_picture_bytes.
    void set_large_album(int count);
    // Any reply body (or a failure) for a path of the API server.
    void set_api_response(const std::string& path, testing_support::ScriptedResponse response);

    std::string picture_url(int number) const;
    // The bytes picture `number` is served with.
    static std::string picture_bytes(int number);
    // Picture bytes that take many reads to fetch and more than a page to
    // write, so that a torn or interleaved file shows in its content.
    static std::string large_picture_bytes(int number);
    void set_picture(int number, testing_support::ScriptedResponse response);
    // How many requests for picture `number` the picture server has had.
    int picture_requests(int number) const;
    // How many requests for pictures 1 to `count` it has had in all.
    int picture_requests_up_to(int count) const;
    // Answers the requests for picture `number` with the responses in turn, the last one from then on.
    void set_picture_in_turn(int number, std::vector<testing_support::ScriptedResponse> responses);

    // The connect-to rules that send both API hosts to the fake service.
    std::vector<std::string> connect_to_rules() const;

    testing_support::TestHttpServer& api() { return api_; }
    testing_support::TestHttpServer& pictures() { return pictures_; }
    const std::filesystem::path& cache_folder() const { return cache_folder_.path(); }

    static std::string reply(const std::string& data_json);

private:
    // The album reply; pictures not served yet get picture_bytes.
    std::string album_reply(const std::vector<int>& pictures_per_post);

    testing_support::TestHttpServer api_{testing_support::TestHttpServer::Security::tls};
    testing_support::TestHttpServer pictures_;
    testing_support::ScopedDiagnostics diagnostics_;
    testing_support::ScopedCacheFolder cache_folder_;
    int served_pictures_ = 0;
};

} // namespace fernwick::app_testing
