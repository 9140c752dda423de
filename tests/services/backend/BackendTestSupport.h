#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <unistd.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "services/backend/BackendService.h"
#include "services/backend/SchemaMigrations.h"
#include "services/backend/SessionTickets.h"
#include "services/backend/SqliteStore.h"

namespace BackendTest {

namespace P = Protocol::Backend;
namespace B = Services::Backend;

/// A folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        Path =
            std::filesystem::temp_directory_path() /
            ("bumper-backend-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempDir() { std::filesystem::remove_all(Path); }
    std::filesystem::path Path;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline std::string DevPrivateKey() {
    return ReadText(std::filesystem::path(BUMPER_SOURCE_DIR) /
                    "assets/dev/store_sandbox_private_key.pem");
}
inline std::string DevPublicKey() {
    return ReadText(std::filesystem::path(BUMPER_SOURCE_DIR) /
                    "assets/backend/store_public_key.pem");
}

/// Base64 of the SHA1withRSA signature of `data`, as the store would sign it.
inline std::string Sign(const std::string& privatePem, const std::string& data) {
    BIO* bio = BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t length = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, key);
    EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                   data.size());
    std::string signature(length, '\0');
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    signature.resize(length);
    std::string encoded(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(signature.data()), length,
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(std::strlen(encoded.c_str()));
    return encoded;
}

inline std::string PurchaseData(const std::string& orderId, const std::string& productId,
                                int state = 0) {
    return R"({"orderId":")" + orderId + R"(","packageName":"com.example.bumper","productId":")" +
           productId + R"(","purchaseTime":1700000000000,"purchaseState":)" +
           std::to_string(state) + R"(,"purchaseToken":"token-)" + orderId + R"("})";
}

/// A small title: C0 (start 350) and C1 (start 20), catalogue "v1" of three items, statistics
/// of each aggregation, one title data key, the development store key.
inline B::TitleSeed MakeSeed(const std::string& titleId, bool allowAdd = false) {
    B::TitleSeed seed;
    seed.Title.TitleId = titleId;
    seed.Title.AllowClientAddCurrency = allowAdd;
    seed.Title.StorePublicKey = DevPublicKey();
    seed.Title.StoreCatalogVersion = "v1";
    seed.Title.MaxUserDataValueBytes = 1000;
    seed.Title.MaxUserDataTotalBytes = 2500;
    seed.Title.MaxUserDataKeys = 8;
    seed.Currencies = {{"C0", "Coins", 350}, {"C1", "Gold", 20}};
    seed.Catalogs["v1"] = {
        {"gold_pack_0", "Gold", {{"C0", 100}}, {{"C1", 5}}, true},
        {"coins_pack_0", "Coins", {{"C1", 10}}, {{"C0", 1000}}, true},
        {"coins_pack_2", "Chest", {{"RM", 199}}, {{"C0", 12000}}, true},
    };
    seed.Statistics = {{"daily_end_race", B::Aggregation::Sum, 1, 0, 0},
                       {"best_lap", B::Aggregation::Max, std::nullopt, 0, std::nullopt},
                       {"last_rank", B::Aggregation::Last, std::nullopt, 1000, std::nullopt}};
    seed.TitleData = {{"dataholder1.0", R"({"_list":[]})"}};
    return seed;
}

/// The store on the file at `path`, created and migrated when needed; throws when it fails.
inline std::unique_ptr<B::SqliteStore> OpenStore(const std::filesystem::path& path,
                                                 std::function<void(const char*)> failPoint = {}) {
    B::SqliteStoreOptions options;
    options.Path = path.string();
    options.FailPoint = std::move(failPoint);
    auto store = B::SqliteStore::Open(options);
    if (!store)
        throw std::runtime_error(store.Error().Message);
    return std::move(store).Value();
}

/// A fresh store in a temp folder with two titles, a service on a manual clock.
struct ServiceFixture {
    TempDir Dir;
    std::shared_ptr<B::SqliteStore> Store;
    std::unique_ptr<B::BackendService> Service;
    std::atomic<std::int64_t> Now{1'700'000'000'000};
    std::string Address = "127.0.0.1";  // the client address logins come from

    explicit ServiceFixture(std::function<void(const char*)> failPoint = {}) {
        Store = OpenStore(Dir.Path / "backend.db", std::move(failPoint));
        if (!Store->Seed(MakeSeed("title-a"), 1))
            throw std::runtime_error("seed");
        if (!Store->Seed(MakeSeed("title-b", true), 1))
            throw std::runtime_error("seed");
        B::BackendServiceOptions serviceOptions;
        serviceOptions.NowMs = [this] { return Now.load(); };
        serviceOptions.AcceptDevelopmentStoreKey = true;  // the titles above hold it
        serviceOptions.LoginsPerMinute = 0;  // tests of the limits make a service of their own
        serviceOptions.AccountsPerHour = 0;
        Service = std::make_unique<B::BackendService>(Store, serviceOptions);
    }

    P::LoginResponse Login(const std::string& customId, const std::string& titleId = "title-a") {
        auto login = Service->Login({titleId, customId, true}, Address);
        if (!login)
            throw std::runtime_error(login.Error().Message);
        return login.Value();
    }

    template <typename Request>
    Request Authed(const P::LoginResponse& login, const std::string& titleId = "title-a") {
        Request request;
        request.TitleId = titleId;
        request.SessionTicket = login.SessionTicket;
        return request;
    }
};

/// A database as an earlier release left it: the schema up to `version`, then `rows` (SQL),
/// then opened by this release, which migrates the rest.
inline std::unique_ptr<B::SqliteStore> OpenOlderDatabase(const std::filesystem::path& path,
                                                         int version, const char* rows) {
    {
        B::SqliteConnection db(path.string(), true);
        B::SchemaMigrations::Migrate(db, 1, version);
        db.Exec(rows);
    }
    return OpenStore(path);
}

}  // namespace BackendTest
