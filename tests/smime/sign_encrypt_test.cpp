// Copyright (c) 2026 the mimora developers.
//
// Signing and encrypting as callers do it, checked by OpenSSL's own reading of what comes out.
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "mimora/mimora.h"
#include "platform/ascii.h"
#include "support/certificates.h"
#include "support/sources.h"

namespace mimora::testing {
namespace {

constexpr const char* kMessage = "Content-Type: text/plain\n\nHell\xC3\xB6\n";
constexpr std::string_view kCanonical = "Content-Type: text/plain\r\n\r\nHell\xC3\xB6\r\n";

struct Outcome {
  int32_t result = 0;
  std::string text;
};

template <typename Call>
Outcome Run(Call call) {
  S_OutStream* const out = S_CreateOutStream(nullptr, 0, nullptr, nullptr, nullptr, 0);
  Outcome outcome = {call(out), ""};
  const void* bytes = nullptr;
  uint32_t size = 0;
  S_GetOutStreamBuffer(out, &bytes, &size);
  if (size > 0) outcome.text.assign(static_cast<const char*>(bytes), size);
  S_DestroyOutStream(out);
  return outcome;
}

struct Signing {
  const char* signer;
  const char* password = nullptr;
  const char* hash = nullptr;
  bool detached = true;
};

Outcome Sign(const Store& store, const Signing& s) {
  return Run([&](S_OutStream* out) {
    return P_SignData(kMessage, store.Path(), s.signer, s.password, s.hash, s.detached ? 1 : 0,
                      out);
  });
}

// The names end with "|".
Outcome Encrypt(const Store& store, std::string names, uint32_t* failed = nullptr,
                const char* cipher = nullptr, uint32_t flags = 0) {
  std::ranges::replace(names, '|', '\0');
  return Run([&](S_OutStream* out) {
    return P_EncryptData(kMessage, store.Path(), names.c_str(), cipher, 0, flags, failed, out);
  });
}

CmsPtr ReadCms(const std::string& entity, BioPtr& content) {
  const BioPtr in = MakeReader(entity);
  BIO* detached = nullptr;
  CmsPtr cms(SMIME_read_CMS(in.get(), &detached));
  content.reset(detached);
  return cms;
}

// The text that was signed; "refused" when the signature, or the way to ROOT, is wrong.
std::string Verified(const std::string& entity, const Owner& root) {
  BioPtr content;
  const CmsPtr cms = ReadCms(entity, content);
  const BioPtr out = MakeWriter();
  const OpensslPtr<X509_STORE, &X509_STORE_free> roots(X509_STORE_new());
  X509_STORE_add_cert(roots.get(), root.certificate.get());
  if (cms == nullptr ||
      CMS_verify(cms.get(), nullptr, roots.get(), content.get(), out.get(), 0) != 1)
    return "refused";
  return std::string(Written(out));
}

std::string Decrypted(const std::string& entity, const Owner& reader) {
  BioPtr none;
  const CmsPtr cms = ReadCms(entity, none);
  const BioPtr out = MakeWriter();
  if (cms == nullptr || CMS_decrypt(cms.get(), reader.key.get(), reader.certificate.get(), nullptr,
                                    out.get(), 0) != 1)
    return "refused";
  return std::string(Written(out));
}

std::vector<P_Certificate> List(const Store& store, uint32_t purpose) {
  P_Certificate* list = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(P_GetCertificatesList(store.Path(), purpose, &list, &count), MIMORA_OK);
  std::vector<P_Certificate> certificates(list, list + count);
  P_FreeCertificatesList(list, count);
  return certificates;
}

std::string Names(const std::vector<P_Certificate>& certificates) {
  std::string names;
  for (const P_Certificate& c : certificates)
    names += std::string(c.subject) + " " + std::to_string(c.flags) + "\n";
  return names;
}

// Everybody has a certificate of the sub-authority's.
class Smime : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    owners_ = new Owners;
    owners_->store.Add("another.pem", Pem(MakeOwner("sub", {.usage = "keyCertSign"})));
    owners_->store.Add("sub.pem", Pem(owners_->sub));
    owners_->store.Add("rsa.pem", Pem(owners_->rsa) + KeyPem(owners_->rsa, KeyForm::kOldPlain));
    owners_->store.Add("pss.pem", Pem(owners_->pss) + KeyPem(owners_->pss));
    owners_->store.Add("ec.pem", KeyPem(owners_->ec) + "what else is here\n" + Pem(owners_->ec));
  }
  static void TearDownTestSuite() { delete owners_; }

  struct Owners {
    Owner root = MakeOwner("root", {.usage = "keyCertSign"});
    Owner sub = MakeOwner("sub", {.usage = "keyCertSign", .issuer = &root});
    Owner rsa = MakeOwner("rsa", {.type = "RSA", .issuer = &sub});
    Owner pss = MakeOwner("pss", {.type = "RSA-PSS", .issuer = &sub});
    Owner ec = MakeOwner("ec", {.issuer = &sub});
    Store store;
  };
  static Owners* owners_;
};
Smime::Owners* Smime::owners_ = nullptr;

// ---- Signing ------------------------------------------------------------------------------------

TEST_F(Smime, SignaturesAreAcceptedUntilAByteChanges) {
  for (const char* const signer : {"rsa@example.org", "EC@Example.org", "pss@example.org"}) {
    for (const char* const hash : {"SHA1", "SHA256", "SHA512", static_cast<const char*>(nullptr)}) {
      for (const bool detached : {true, false}) {
        SCOPED_TRACE(::testing::Message() << signer << (hash != nullptr ? hash : "") << detached);
        Outcome outcome = Sign(owners_->store, {signer, nullptr, hash, detached});
        EXPECT_EQ(outcome.result, MIMORA_OK);
        EXPECT_EQ(Verified(outcome.text, owners_->root), kCanonical);
        const size_t at = outcome.text.find("Hell");
        if (at == std::string::npos) continue;
        outcome.text[at] = 'h';
        EXPECT_EQ(Verified(outcome.text, owners_->root), "refused");
      }
    }
  }
}

TEST_F(Smime, SignaturesDoNotAskForBrokenCiphers) {
  BioPtr content;
  const CmsPtr cms = ReadCms(Sign(owners_->store, {"rsa@example.org"}).text, content);
  const BioPtr out = MakeWriter();
  i2d_CMS_bio(out.get(), cms.get());
  EXPECT_NE(Written(out).find("\x60\x86\x48\x01\x65\x03\x04\x01\x2A"), std::string_view::npos);
  EXPECT_EQ(Written(out).find("\x2B\x0E\x03\x02\x07"), std::string_view::npos);  // DES
}

// Two authorities that certify each other.
TEST_F(Smime, AWayInACircleEnds) {
  const Store store;
  constexpr const char* kUsage = "digitalSignature,keyCertSign";
  const Owner a = MakeOwner("a", {.usage = kUsage});
  const Owner b = MakeOwner("b", {.usage = kUsage, .issuer = &a});
  X509_set_issuer_name(a.certificate.get(), X509_get_subject_name(b.certificate.get()));
  X509_sign(a.certificate.get(), b.key.get(), EVP_sha256());
  store.Add("all", Pem(a) + KeyPem(a) + Pem(b));
  EXPECT_EQ(Sign(store, {"a@example.org"}).result, MIMORA_OK);
}

TEST_F(Smime, ThreadsSignAndEncryptAtOnce) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i] {
      const std::string signed_text = Sign(owners_->store, {"ec@example.org"}).text;
      EXPECT_EQ(Verified(signed_text, owners_->root), kCanonical) << i;
      const std::string sealed = Encrypt(owners_->store, "rsa@example.org|").text;
      EXPECT_EQ(Decrypted(sealed, owners_->rsa), kCanonical) << i;
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST_F(Smime, TheHostsOpensslStaysAsItIs) {
  const Store broken;
  for (char name = 'a'; name <= 'z'; ++name)
    broken.Add({name}, "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  ERR_clear_error();
  ERR_raise(ERR_LIB_USER, 7);
  EXPECT_EQ(Sign(broken, {"nobody"}).result, MIMORA_E_CERTIFICATE);
  EXPECT_EQ(Sign(owners_->store, {"rsa@example.org"}).result, MIMORA_OK);
  EXPECT_EQ(ERR_GET_REASON(ERR_get_error()), 7);
  EXPECT_EQ(ERR_get_error(), 0u);
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy"), 0);
}

// ---- Encrypting ---------------------------------------------------------------------------------

TEST_F(Smime, EveryRecipientReadsWhatIsEncrypted) {
  for (const char* const names :
       {"rsa@example.org|", "ec@example.org|", "ec@example.org|rsa@example.org|"}) {
    for (const char* const cipher : {"AES-128-CBC", "AES-256-CBC", "DES-EDE3-CBC"}) {
      for (const uint32_t flags : {0u, MIMORA_ENCRYPT_OAEP}) {
        SCOPED_TRACE(::testing::Message() << names << cipher << flags);
        uint32_t failed = 0;
        const Outcome outcome = Encrypt(owners_->store, names, &failed, cipher, flags);
        EXPECT_EQ(outcome.result, MIMORA_OK);
        EXPECT_EQ(failed, MIMORA_NO_RECIPIENT);
        for (const Owner* const reader : {&owners_->rsa, &owners_->ec}) {
          const bool named = std::string_view(names).find(reader->name) != std::string_view::npos;
          EXPECT_EQ(Decrypted(outcome.text, *reader), named ? kCanonical : "refused");
        }
      }
    }
  }
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(Smime, FailuresAreToldApartAndNothingIsWritten) {
  Store store;
  const auto add = [&store](const Owner& owner, const std::string& key = "") {
    store.Add(owner.name, Pem(owner) + key);
  };
  const Owner locked = MakeOwner("locked"), sealed = MakeOwner("sealed"), open = MakeOwner("open");
  add(MakeOwner("keyless"));
  add(MakeOwner("past", {.last_second = -60}));
  add(MakeOwner("future", {.first_second = 60}));
  add(MakeOwner("signer", {.usage = "digitalSignature"}));
  add(MakeOwner("reader", {.usage = "keyAgreement"}));
  add(MakeOwner("edwards", {.type = "ED25519"}));
  EXPECT_EQ(Sign(store, {"keyless@example.org", "any"}).result, MIMORA_E_PRIVATE_KEY);
  add(locked, KeyPem(locked, KeyForm::kLocked, "right"));
  store.Add("sealed.p12", Pkcs12(sealed, "right"));
  store.Add("open.p12", Pkcs12(open, "right", Pkcs12Form::kKeyLocked));
  add(MakeOwner("either", {.first_second = -7200, .last_second = -60}));
  store.Add("or", Pem(MakeOwner("either", {.usage = "keyAgreement"})));
  const struct {
    int32_t result;
    Signing signing;
  } signings[] = {
      {MIMORA_E_CERTIFICATE, {"nobody@example.org"}},
      {MIMORA_E_CERTIFICATE, {""}},
      {MIMORA_E_CERTIFICATE, {"sealed@example.org"}},
      {MIMORA_E_PASSWORD, {"sealed@example.org", "wrong"}},
      {MIMORA_E_PASSWORD, {"open@example.org", "wrong"}},
      {MIMORA_E_PASSWORD, {"locked@example.org", "wrong"}},
      {MIMORA_E_PASSWORD, {"locked@example.org"}},
      {MIMORA_E_CERTIFICATE_TIME, {"past@example.org"}},
      {MIMORA_E_CERTIFICATE_TIME, {"future@example.org"}},
      {MIMORA_E_CERTIFICATE_TIME, {"either@example.org"}},
      {MIMORA_E_CERTIFICATE_PURPOSE, {"reader@example.org"}},
      {MIMORA_E_CERTIFICATE_PURPOSE, {"edwards@example.org"}},
      {MIMORA_E_ALGORITHM, {"locked@example.org", "right", "MD5"}},
      {MIMORA_OK, {"locked@example.org", "right"}},
      {MIMORA_OK, {"sealed@example.org", "right"}},
      {MIMORA_OK, {"open@example.org", "right"}},
  };
  for (const auto& [result, signing] : signings) {
    SCOPED_TRACE(signing.signer);
    const Outcome outcome = Sign(store, signing);
    EXPECT_EQ(outcome.result, result);
    EXPECT_EQ(outcome.text.empty(), result != MIMORA_OK);
  }
  const struct {
    int32_t result;
    const char* names;
    uint32_t failed;
    const char* cipher = nullptr;
  } encryptions[] = {
      {MIMORA_E_CERTIFICATE, "", MIMORA_NO_RECIPIENT},
      {MIMORA_E_CERTIFICATE, "keyless@example.org|nobody|", 1},
      {MIMORA_E_CERTIFICATE_TIME, "past@example.org|", 0},
      {MIMORA_E_CERTIFICATE_PURPOSE, "keyless@example.org|reader@example.org|signer@example.org|",
       2},
      {MIMORA_E_ALGORITHM, "keyless@example.org|", MIMORA_NO_RECIPIENT, "DES-CBC"},
  };
  for (const auto& c : encryptions) {
    SCOPED_TRACE(c.names);
    uint32_t failed = 99;
    const Outcome outcome = Encrypt(store, c.names, &failed, c.cipher);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(outcome.text, "");
  }
}

TEST_F(Smime, StreamsAndStoresThatFailAreTold) {
  EXPECT_EQ(
      P_SignData(kMessage, owners_->store.Path(), "ec@example.org", nullptr, nullptr, 1, nullptr),
      MIMORA_E_NOT_OPEN);
  const auto refuse = [](S_Context, const void*, int64_t) -> int64_t { return -1; };
  S_OutStream* const out = S_CreateOutStream(nullptr, 1, refuse, nullptr, nullptr, 16);
  EXPECT_EQ(P_SignData(kMessage, owners_->store.Path(), "ec@example.org", nullptr, nullptr, 1, out),
            MIMORA_E_WRITE);
  S_DestroyOutStream(out);
  P_Certificate* list = nullptr;
  uint32_t count = 7;
  EXPECT_EQ(P_GetCertificatesList("/nowhere", 0, &list, &count), MIMORA_E_STORE);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(P_GetCertificatesList("/nowhere", 0, nullptr, nullptr), MIMORA_E_UNCLASSIFIED);
}

// ---- The store ----------------------------------------------------------------------------------

TEST_F(Smime, KeysAreFoundInAllFormsOfFiles) {
  const Owner owner = MakeOwner("owner", {.type = "RSA"});
  const std::string certificate = Pem(owner);
  const struct {
    const char* name;
    const char* password;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"apart", nullptr, {{"a", certificate}, {"b", KeyPem(owner)}}},
      {"key in front, twice", nullptr, {{"a", KeyPem(owner) + certificate}, {"b", certificate}}},
      {"locked", "pass", {{"a", certificate}, {"b", KeyPem(owner, KeyForm::kLocked, "pass")}}},
      {"locked as of old",
       "pass",
       {{"a", certificate}, {"b", KeyPem(owner, KeyForm::kOldLocked, "pass")}}},
      {"PKCS #12", "pass", {{"a.P12", Pkcs12(owner, "pass")}}},
      {"PKCS #12 without a password", nullptr, {{"a.pfx", Pkcs12(owner, "")}}},
      {"PKCS #12 without even that", "", {{"a.pfx", Pkcs12(owner, nullptr)}}},
      {"among broken files",
       nullptr,
       {{"a", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n" + certificate},
        {"b", "-----BEGIN PRIVATE KEY-----\nx\n-----END PRIVATE KEY-----\n" + KeyPem(owner)},
        {"c.p12", "no"},
        {"d", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Store store;
    for (const auto& [name, bytes] : c.files) store.Add(name, bytes);
    // Nor does it matter what the host lets itself do.
    EVP_set_default_properties(nullptr, "provider=none");
    const std::string text = Sign(store, {"owner@example.org", c.password}).text;
    EVP_set_default_properties(nullptr, "");
    EXPECT_EQ(Verified(text, owner), kCanonical);
  }
}

TEST_F(Smime, KeysThatWouldTakeForeverAreNotOpened) {
  const std::pair<const char*, X509_ALGOR*> cases[] = {
      {"PBKDF2", PKCS5_pbe2_set(EVP_aes_128_cbc(), INT_MAX, nullptr, 0)},
      {"scrypt", PKCS5_pbe2_set_scrypt(EVP_aes_128_cbc(), nullptr, 0, nullptr, 1 << 16, 2, 0x7FFF)},
  };
  const Owner owner = MakeOwner("owner");
  for (const auto& [name, algorithm] : cases) {
    SCOPED_TRACE(name);
    const Store store;
    store.Add("a", Pem(owner) + SealedPem(algorithm));
    X509_ALGOR_free(algorithm);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Sign(store, {"owner@example.org", "any"}).result, MIMORA_E_PASSWORD);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST_F(Smime, CertificatesAreListedByPurpose) {
  const Store store;
  const Owner both = MakeOwner("both"), locked = MakeOwner("locked");
  store.Add("1", Pem(both) + Pem(both) + KeyPem(both));
  store.Add("2", Pem(locked) + KeyPem(locked, KeyForm::kLocked, "pass"));
  store.Add("3", Pem(MakeOwner("sign", {.usage = "digitalSignature"})));
  store.Add("4", Pem(MakeOwner("past", {.last_second = -60})));
  store.Add("5", Pem(MakeOwner("odd\x1B")));
  EXPECT_EQ(Names(List(store, MIMORA_PURPOSE_ANY)),
            "CN=both 7\nCN=locked 7\nCN=sign 2\nCN=past 14\nCN=odd\\1B 6\n");
  EXPECT_EQ(Names(List(store, MIMORA_PURPOSE_SIGN)), "CN=both 7\nCN=locked 7\n");
  EXPECT_EQ(Names(List(store, MIMORA_PURPOSE_ENCRYPT)),
            "CN=both 7\nCN=locked 7\nCN=past 14\nCN=odd\\1B 6\n");
  EXPECT_EQ(Names(List(store, 3)), "");
  const P_Certificate first = List(store, MIMORA_PURPOSE_ANY).front();
  EXPECT_STREQ(first.issuer, "CN=both");
  EXPECT_STREQ(first.email, "both@example.org");
  EXPECT_EQ(first.notAfter - first.notBefore, 7200);
  EXPECT_STREQ(List(store, MIMORA_PURPOSE_ANY).back().email, "");
}

TEST_F(Smime, NamesStandForTheBestCertificate) {
  const Store store;
  const auto add = [&store](const char* file, const CertificateForm& form, bool with_key) {
    Owner owner = MakeOwner("twin", form);
    store.Add(file, Pem(owner) + (with_key ? KeyPem(owner) : ""));
    return owner;
  };
  add("1", {.last_second = -1}, true);
  add("2", {.usage = "keyAgreement"}, true);
  add("3", {.first_second = -10}, false);
  add("4", {.first_second = -7200}, true);
  const Owner best = add("5", {.first_second = -60}, true);
  EXPECT_EQ(Verified(Sign(store, {"TWIN@example.org"}).text, best), kCanonical);

  char text[2000];
  uint32_t size = sizeof text;
  const auto info = [&](const std::string& name) {
    return P_SMimeGetCertInfo(store.Path(), name.c_str(), text, &(size = sizeof text));
  };
  const std::string id = List(store, MIMORA_PURPOSE_ANY).front().id;
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(info(id), 0);
  EXPECT_EQ(std::string(text).substr(0, 73), "Id: " + id + "\nSubj");
  EXPECT_EQ(info(UpperCase(id.substr(0, 20))), 0);
  EXPECT_EQ(info(id + "0"), -1);
  EXPECT_EQ(info(""), -1);
  EXPECT_EQ(P_SMimeGetCertInfo(store.Path(), id.c_str(), nullptr, &size), 1);
  EXPECT_EQ(P_SMimeGetCertInfo("/nowhere", id.c_str(), text, &size), -1);
}

// With more certificates than first digits two begin alike.
TEST_F(Smime, ABeginningOfTwoIdsStandsForNone) {
  const Store store;
  std::string all;
  for (int i = 0; i < 17; ++i) all += Pem(MakeOwner("a" + std::to_string(i)));
  store.Add("all", all);
  int found = 0, first_digits = 0;
  for (const char digit : std::string("0123456789abcdef")) {
    const auto certificates = List(store, MIMORA_PURPOSE_ANY);
    first_digits += std::ranges::any_of(certificates, [=](auto& c) { return c.id[0] == digit; });
    uint32_t size = 0;
    const char name[] = {digit, '\0'};
    found += P_SMimeGetCertInfo(store.Path(), name, nullptr, &size) == 1 ? 1 : 0;
  }
  EXPECT_LT(found, first_digits);
}

TEST(Algorithms, AreListedByKind) {
  for (const uint32_t kind : {MIMORA_ALGORITHM_HASH, MIMORA_ALGORITHM_CIPHER}) {
    P_Algorithm* list = nullptr;
    const int32_t count = P_GetAlgorithmList(kind, &list);
    ASSERT_GT(count, 2);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(list[i].kind, kind);
    EXPECT_STREQ(list[0].name, kind == MIMORA_ALGORITHM_HASH ? "SHA1" : "AES-128-CBC");
    EXPECT_EQ(list[0].keyBits, kind == MIMORA_ALGORITHM_HASH ? 160u : 128u);
    P_FreeAlgorithmList(list);
    EXPECT_EQ(P_GetAlgorithmList(kind, nullptr), -1);
    EXPECT_EQ(P_GetAlgorithmList(kind + 2, &list), -1);
  }
}

}  // namespace
}  // namespace mimora::testing
