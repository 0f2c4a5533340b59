/*
 * Returns the paths of the PEM certificate and key fixtures by joining each file name, as a string
 * literal, onto the directory given at build time by FERNWICK_TEST_FIXTURES_DIR.
 */
#include "test_support/tls_fixtures.h"

namespace fernwick::testing_support {

std::string test_ca_file()
{
    return FERNWICK_TEST_FIXTURES_DIR "/test-ca.pem";
}

std::string test_server_certificate_file()
{
    return FERNWICK_TEST_FIXTURES_DIR "/test-server.pem";
}

std::string test_server_key_file()
{
    return FERNWICK_TEST_FIXTURES_DIR "/test-server.key";
}

std::string self_signed_certificate_file()
{
    return FERNWICK_TEST_FIXTURES_DIR "/self-signed.pem";
}

std::string self_signed_key_file()
{
    return FERNWICK_TEST_FIXTURES_DIR "/self-signed.key";
}

} // namespace fernwick::testing_support
