/*
 * Builds the fake service's replies. The API server answers the profile and album paths with JSON
 * wrapped in a code-0 envelope, and the picture server answers the avatar and /p/<n>.jpg. Album
 * replies number the pictures across posts in album order and set each picture's reply the first
 * time its number appears, so a reply a test set for a picture already served outlives later
 * albums. Request counts come from the picture server's log, matched by path.
 */
#include "fake_service.h"

namespace fernwick::app_testing {

using testing_support::http_response;

// connect_to_rules reads api_'s port; api_ is declared before diagnostics_, so it is already
// listening when these rules are built.
FakeService::FakeService() : diagnostics_(connect_to_rules())
{
    // The avatar is served from the start, so the face address in a profile reply always has an
    // answer.
    pictures_.respond("/face.png", {http_response("HTTP/1.1 200 OK", {"Content-Type: image/png"}, "avatar")});
}

std::vector<std::string> FakeService::connect_to_rules() const
{
    // Each rule sends a host on port 443 to the API server's local port.
    const std::string target = ":127.0.0.1:" + std::to_string(api_.port());
    return {"api.bilibili.com:443" + target, "api.vc.bilibili.com:443" + target, "www.bilibili.com:443" + target};
}

std::string FakeService::reply(const std::string& data_json)
{
    return http_response("HTTP/1.1 200 OK", {"Content-Type: application/json; charset=utf-8"},
                         R"({"code":0,"message":"0","data":)" + data_json + "}");
}

void FakeService::set_profile(const std::string& name_utf8, int silence_milliseconds)
{
    const std::string profile = reply(R"({"mid":12345,"name":")" + name_utf8 + R"(","face":")"
                                      + pictures_.url("/face.png") + R"("})");
    // Zero sends the profile at once; otherwise the response starts empty and the profile comes as
    // a delayed part after the silence.
    if (silence_milliseconds == 0)
        set_api_response(kProfilePath, {profile});
    else
        set_api_response(kProfilePath, {"", testing_support::Ending::close, {{silence_milliseconds, profile}}});
}

void FakeService::set_album(const std::vector<int>& pictures_per_post)
{
    set_api_response(kAlbumPath, {album_reply(pictures_per_post)});
}

void FakeService::set_album_on_kept_connections(int count)
{
    using testing_support::Ending;
    // All three replies keep their connections open, the avatar included.
    pictures_.respond("/face.png", {http_response("HTTP/1.1 200 OK", {"Content-Type: image/png"}, "avatar"),
                                    Ending::keep_alive});
    set_api_response(kProfilePath, {reply(R"({"mid":12345,"name":"Fern","face":")" + pictures_.url("/face.png")
                                          + R"("})"),
                                    Ending::keep_alive});
    set_api_response(kAlbumPath, {album_reply({count}), Ending::keep_alive});
}

void FakeService::set_large_album(int count)
{
    set_album({count});
    for (int i = 1; i <= count; ++i)
        set_picture(i, {http_response("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, large_picture_bytes(i))});
}

// Example for {3, 2}: the first post holds pictures 1 to 3 with doc_id 3, the second holds 4 and 5
// with doc_id 5; each doc_id is the running number of the post's last picture.
std::string FakeService::album_reply(const std::vector<int>& pictures_per_post)
{
    std::string items;
    int number = 0;
    for (int count : pictures_per_post) {
        std::string pictures;
        for (int j = 0; j < count; ++j) {
            ++number;
            pictures += (j ? "," : "") + std::string(R"({"img_src":")") + picture_url(number)
                + R"(","img_width":800,"img_height":600,"img_size":120})";
            // Only numbers above served_pictures_ get a reply here, so a set_picture a test made
            // after an earlier album is not overwritten.
            if (number > served_pictures_) {
                set_picture(number, {http_response("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"},
                                                   picture_bytes(number))});
                served_pictures_ = number;
            }
        }
        items += (items.empty() ? "" : ",") + std::string(R"({"doc_id":)") + std::to_string(number)
            + R"(,"title":"t","pictures":[)" + pictures + "]}";
    }
    return reply(R"({"items":[)" + items + "]}");
}

void FakeService::set_api_response(const std::string& path, testing_support::ScriptedResponse response)
{
    api_.respond(path, std::move(response));
}

std::string FakeService::picture_url(int number) const
{
    return pictures_.url("/p/" + std::to_string(number) + ".jpg");
}

std::string FakeService::picture_bytes(int number)
{
    // The bytes differ for each number, so a file shows which picture it holds.
    return "\xFF\xD8 picture " + std::to_string(number);
}

std::string FakeService::large_picture_bytes(int number)
{
    std::string bytes = picture_bytes(number) + "\n";
    // Rows are added until the bytes reach at least 64 KiB.
    while (bytes.size() < 64 * 1024)
        bytes += "row " + std::to_string(bytes.size()) + " of picture " + std::to_string(number) + "\n";
    return bytes;
}

void FakeService::set_picture(int number, testing_support::ScriptedResponse response)
{
    // A list of one, which then answers every request for the picture.
    set_picture_in_turn(number, {std::move(response)});
}

int FakeService::picture_requests(int number) const
{
    const std::string path = "/p/" + std::to_string(number) + ".jpg";
    int seen = 0;
    // Only the exact path counts, so requests for the avatar or other pictures are not included.
    for (const auto& request : pictures_.requests())
        seen += request.path() == path;
    return seen;
}

int FakeService::picture_requests_up_to(int count) const
{
    int requests = 0;
    for (int number = 1; number <= count; ++number)
        requests += picture_requests(number);
    return requests;
}

void FakeService::set_picture_in_turn(int number, std::vector<testing_support::ScriptedResponse> responses)
{
    pictures_.respond_in_turn("/p/" + std::to_string(number) + ".jpg", std::move(responses));
}

} // namespace fernwick::app_testing
