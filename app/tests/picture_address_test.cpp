// Picture addresses a reply could carry to lead the program off the network
// or out of the save folder: each is fetched over HTTP or HTTPS or refused,
// nothing is ever read from the disk, a redirect to another scheme is not
// followed, and the files are 1.jpg, 2.jpg, ... whatever the addresses say.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "download_run.h"
#include "test_support/http_server.h"
#include "test_support/scoped_diagnostics.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using testing_support::http_response;
using testing_support::TestHttpServer;
namespace fs = std::filesystem;

// Written to secret.txt beside the album, not in it. No picture file may end up holding these
// bytes, and the file must still hold them at the end.
const std::string kSecret = "secret bytes";

struct AddressCase {
    std::string name;
    std::string address;
    // An empty value means the address must be refused: its numbered file is still expected, but
    // empty, and the case is left out of the saved count.
    std::string saved; // what the picture's file holds
    // True when the address leads to exactly one request on either test server; these flags are
    // summed and checked against both servers' logs.
    bool reaches_a_server;
};

class PictureAddresses : public testing::Test {
protected:
    PictureAddresses()
    {
        // The secret sits one level above the album, so a relative or traversing address resolved
        // against the save folder could reach it.
        std::ofstream(scratch.path() / "secret.txt") << kSecret;
        fs::create_directory(album);
        plain.respond("/x", {http_response("HTTP/1.1 200 OK", {}, "plain x")});
        tls.respond("/x", {http_response("HTTP/1.1 200 OK", {}, "secure x")});
        // These three endpoints redirect to a file address and to ftp and gopher addresses on the
        // plain server's own port; none of them may be followed.
        plain.respond("/to-file", {redirect_to("file://" + secret())});
        plain.respond("/to-ftp", {redirect_to("ftp://127.0.0.1:" + std::to_string(plain.port()) + "/x")});
        plain.respond("/to-gopher", {redirect_to("gopher://127.0.0.1:" + std::to_string(plain.port()) + "/x")});
    }
    ~PictureAddresses() override { app_state_release(state); }

    static std::string redirect_to(const std::string& location)
    {
        return http_response("HTTP/1.1 302 Found", {"Location: " + location}, "");
    }
    std::string secret() const { return (scratch.path() / "secret.txt").string(); }
    std::string at_plain(const std::string& scheme) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(plain.port()) + "/x";
    }
    std::vector<std::string> connect_to_rules() const
    {
        return {"example.test:443:127.0.0.1:" + std::to_string(tls.port()),
                "example.test:80:127.0.0.1:" + std::to_string(plain.port())};
    }

    testing_support::ScratchFolder scratch;
    const fs::path album = scratch.path() / "album";
    TestHttpServer plain;
    TestHttpServer tls{TestHttpServer::Security::tls};
    // Declared after both servers because connect_to_rules reads their ports, and members
    // initialize in declaration order. album follows scratch for the same reason.
    testing_support::ScopedDiagnostics diagnostics{connect_to_rules()};
    std::unique_ptr<AppState> state = app_state_init();
};

TEST_F(PictureAddresses, AreFetchedOverHttpOrRefusedAndSavedUnderTheirNumbers)
{
    // A case's place in this list is its file number: the first is saved as 1.jpg and the
    // seventeenth as 17.jpg.
    const std::vector<AddressCase> cases = {
        {"file_address", "file://" + secret(), "", false},
        {"file_without_slashes", "file:" + secret(), "", false},
        {"ftp", at_plain("ftp"), "", false},
        {"gopher", at_plain("gopher"), "", false},
        {"dict", at_plain("dict"), "", false},
        {"ldap", at_plain("ldap"), "", false},
        {"data", "data:text/plain," + kSecret, "", false},
        {"scheme_relative", "//127.0.0.1:" + std::to_string(plain.port()) + "/x", "", false},
        {"windows_share", "\\\\127.0.0.1\\share\\x.jpg", "", false},
        {"bare_relative_path", "../../secret.txt", "", false},
        {"bare_encoded_traversal", "..%2F..%2Fsecret.txt", "", false},
        // The dot segments are resolved away before the request is sent.
        {"https_traversal", "https://example.test/../../x", "secure x", true},
        {"http_encoded_traversal", "http://example.test/..%2F..%2Fsecret.txt", "", true},
        // A file address that carries an http one is fetched from that host.
        {"file_address_carrying_http", "file://" + secret() + "?" + at_plain("http"), "plain x", true},
        {"redirect_to_file", plain.url("/to-file"), "", true},
        {"redirect_to_ftp", plain.url("/to-ftp"), "", true},
        {"redirect_to_gopher", plain.url("/to-gopher"), "", true},
    };
    std::vector<std::string> addresses;
    std::vector<std::string> numbered;
    std::size_t server_requests = 0;
    std::size_t saved = 0;
    for (const AddressCase& c : cases) {
        addresses.push_back(c.address);
        numbered.push_back(std::to_string(numbered.size() + 1) + ".jpg");
        server_requests += c.reaches_a_server ? 1 : 0;
        saved += c.saved.empty() ? 0 : 1;
    }
    // Sorted as strings, so 10.jpg comes before 2.jpg; the album listing is compared in this
    // order.
    std::sort(numbered.begin(), numbered.end());

    // Only the pictures fetched over HTTP were saved.
    const Text finished = Text("下载完毕  ") + Text(std::to_string(saved)) + "/" + Text(std::to_string(cases.size()));
    EXPECT_EQ(app_testing::download_into(addresses, album), finished);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(scratch.content(album / (std::to_string(i + 1) + ".jpg")), cases[i].saved) << cases[i].name;
    EXPECT_EQ(scratch.names("album"), numbered);
    // Nothing was written outside the album, and secret.txt is still the only other entry.
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"album", "secret.txt"}));
    EXPECT_EQ(scratch.content("secret.txt"), kSecret);
    // Six cases reach a server, with one request each: a refused address sends nothing, and a
    // redirect to another scheme adds no request.
    EXPECT_EQ(plain.requests().size() + tls.requests().size(), server_requests);
    for (const testing_support::RecordedRequest& request : tls.requests())
        EXPECT_EQ(request.target(), "/x");
}

} // namespace
} // namespace fernwick
