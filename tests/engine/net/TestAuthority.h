#pragma once
// A throw-away certificate authority made at run time: a self-signed CA and a server
// certificate for 127.0.0.1 signed by it, written as PEM files into a directory.
#include <string>

namespace net_testing {

struct TestAuthority {
    std::string caFile;          // the authority's certificate, for the client's CA bundle
    std::string certificateFile; // the server's certificate
    std::string keyFile;         // the server's private key
};

// Throws std::runtime_error when OpenSSL refuses a step.
TestAuthority makeTestAuthority(const std::string& directory);

} // namespace net_testing
