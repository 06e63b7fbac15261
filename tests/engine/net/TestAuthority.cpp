#include "TestAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace net_testing {
namespace {

struct Deleter {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(FILE* p) const { std::fclose(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter>;
using Certificate = std::unique_ptr<X509, Deleter>;

void check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("test authority: ") + step);
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(extension != nullptr, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    X509* c = certificate.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : c;
    if (!issuer) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
        addExtension(c, signer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    addExtension(c, signer, NID_subject_key_identifier, "hash");
    check(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

void writeCertificate(const std::string& path, X509* certificate) {
    std::unique_ptr<FILE, Deleter> f(std::fopen(path.c_str(), "w"));
    check(f && PEM_write_X509(f.get(), certificate) == 1, "write certificate");
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    std::unique_ptr<FILE, Deleter> f(std::fopen(path.c_str(), "w"));
    check(f && PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
}

} // namespace

TestAuthority makeTestAuthority(const std::string& directory) {
    Key caKey = makeKey();
    Certificate ca = makeCertificate(caKey.get(), "Orvelline Test Authority", 1, nullptr, nullptr);
    Key serverKey = makeKey();
    Certificate server = makeCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get());

    TestAuthority out{directory + "ca.pem", directory + "server.pem", directory + "server-key.pem"};
    writeCertificate(out.caFile, ca.get());
    writeCertificate(out.certificateFile, server.get());
    writeKey(out.keyFile, serverKey.get());
    return out;
}

} // namespace net_testing
