// Real transfers against servers on loopback (cpp-httplib), on ephemeral ports.
#include "engine/async/Http.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "tests/StallingServer.h"
#include "tests/engine/device/TestDir.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Two RGBA pixels in one row: opaque red, then blue with alpha 128. The half-transparent one shows
// whether alpha survives encoding and decoding.
Pixels TinyPicture() {
    return Pixels{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
}

// The handlers for fixed answers capture nothing. /slow captures the mutex, condition variable and
// flag by reference, so these must outlive the server's threads.
void AddRoutes(httplib::Server& server, std::mutex& mutex, std::condition_variable& cv, bool& released) {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Test", "yes");
        res.set_content("hello world", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    server.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
        // The length is given because the body starts with a zero byte; without it the string
        // would end up empty. Four raw bytes and the four letters of "tail" make 8.
        res.set_content(std::string("\0\x01\xff\0tail", 8), "application/octet-stream");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200000, 'x'), "text/plain");
    });
    // The same size, sent in chunks: no length is announced before the body.
    server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            std::string chunk(10000, 'x');
            // 20 chunks of 10000 bytes make the same 200000 as /big. A failed write means that the
            // client has hung up, as it may once its cap is passed.
            for (int i = 0; i < 20; ++i)
                if (!sink.write(chunk.data(), chunk.size())) return false;
            sink.done();
            return true;
        });
    });
    server.Get("/huge-picture", [](const httplib::Request&, httplib::Response& res) {
        const auto png = Png::Encode(TinyPicture());
        std::string body(png.begin(), png.end());
        // Still begins as a valid PNG but is one byte over the picture cap, so that size alone is
        // the reason to refuse it.
        body.resize(HttpOptions::kMaxPictureBytes + 1, '\0');
        res.set_content(body, "image/png");
    });
    server.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
        const auto png = Png::Encode(TinyPicture());
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/hello");
        // Sent with the redirect only, never by /hello, so a client that mixes the headers of
        // several hops gives itself away.
        res.set_header("X-Hop", "first");
    });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1/x");
    });
    // Holds the answer until the test lets it go (bounded, so a broken test
    // cannot hang the server).
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        // The flag is tested under the lock, so a release that came before this request lets it
        // through at once.
        cv.wait_for(lock, 20s, [&] { return released; });
        res.set_content("late", "text/plain");
    });
}

// An HTTP server on a loopback port with the routes above, listening on its own thread for as long
// as the object lives. Url() can be used as soon as the constructor returns.
class LocalServer {
  public:
    // Takes a ready-made server so that the TLS test can pass an SSLServer and get the same
    // routes.
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : _server(std::move(server)) {
        AddRoutes(*_server, _mutex, _cv, _released);
        // Binding here, before the thread starts, makes the port number known to Url() without any
        // waiting or locking.
        _port = _server->bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server->listen_after_bind(); });
        // stop() is ignored until the accept loop runs, so wait for it.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!_server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    ~LocalServer() {
        // Must come before stop(): a handler still waiting in /slow would otherwise hold up the
        // join until its 20 s are over.
        ReleaseSlow();
        _server->stop();
        _thread.join();
    }
    void ReleaseSlow() {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between a waiter's
            // check of the flag and its going to sleep.
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _cv.notify_all();
    }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port) + path;
    }
    int port() const { return _port; }

  private:
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _released = false;
};

// A port that is bound but not listening: connecting to it is refused.
class RefusingPort {
  public:
    RefusingPort() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port is 0 and the kernel picks a free port; getsockname below reads back
        // which one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    // The socket stays open until here, which keeps another process from taking the port and
    // answering on it.
    ~RefusingPort() { ::close(_fd); }
    int port() const { return _port; }

  private:
    int _fd = -1;
    int _port = 0;
};

// Gives each test its own queue, log capture and server. The test thread plays the main thread:
// callbacks passed with the queue run only when it drains.
class HttpTest : public ::testing::Test {
  protected:
    // Many tests provoke errors on purpose, so the console is muted; the log capture still sees
    // the lines.
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Drains the queue until `done` holds, waiting on the queue, not the clock.
    template <class Done>
    bool DrainUntil(Done done) {
        // Bounds the whole wait. Each pass waits at most a second for work, so a callback that
        // never comes ends in false after about 30 s instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            queue->WaitForWork(1s);
            queue->Drain();
        }
        return true;
    }

    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    ScopedLogCapture log;
    LocalServer server;
};

TEST_F(HttpTest, GetTextDeliversOnTheMainThreadThroughTheQueue) {
    std::optional<HttpResponse> got;
    std::thread::id ranOn;
    Http::GetText(
        server.Url("/hello"),
        [&](const HttpResponse& r) {
            got = r;
            ranOn = std::this_thread::get_id();
        },
        {}, queue);
    // Returns once the finished transfer has queued its callback. The callback has not run yet, so
    // reading `got` on the next line is no race.
    ASSERT_TRUE(queue->WaitForWork(30s));
    EXPECT_FALSE(got) << "nothing runs before the main thread drains";
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "hello world");
    // The server sent "X-Test"; header names are stored in lower case.
    EXPECT_EQ(got->headers["x-test"], "yes");
    EXPECT_EQ(got->headers["content-type"], "text/plain");
    EXPECT_TRUE(got->error.empty());
}

TEST_F(HttpTest, FailuresAreNotOkAndKeepWhatArrived) {
    RefusingPort refusing;
    HttpOptions small;
    small.maxBodySize = 1000;
    struct Case {
        const char* name;
        std::string url;
        HttpOptions options;
        long status;
        std::string body;
        std::string error;
        HttpResponse::Failure failure;
    };
    using F = HttpResponse::Failure;
    // Status 0 means that no HTTP answer arrived. The redirect cases keep 302, the status of the
    // last hop that did answer before the next one was refused.
    const std::vector<Case> cases = {
        {"404", server.Url("/missing"), {}, 404, "no such page", "HTTP 404", F::HttpStatus},
        {"500", server.Url("/broken"), {}, 500, "oops", "HTTP 500", F::HttpStatus},
        {"connection refused",
         "http://127.0.0.1:" + std::to_string(refusing.port()) + "/",
         {},
         0,
         "",
         "Couldn't connect",
         F::Other},
        {"body over the limit", server.Url("/big"), small, 200, "", "body larger than 1000 bytes",
         F::TooLarge},
        {"redirect loop", server.Url("/loop"), {}, 302, "", "redirect", F::Other},
        {"redirect to a file", server.Url("/to-file"), {}, 302, "", "protocol", F::Other},
        {"redirect to ftp", server.Url("/to-ftp"), {}, 302, "", "protocol", F::Other},
        {"refused scheme", "ftp://127.0.0.1/file", {}, 0, "", "scheme not allowed: ftp", F::Refused},
        {"refused scheme gopher", "gopher://127.0.0.1/", {}, 0, "", "scheme not allowed: gopher", F::Refused},
        {"not a URL", "not a url at all", {}, 0, "", "malformed URL", F::Refused},
        {"empty", "", {}, 0, "", "malformed URL", F::Refused},
    };
    for (const auto& c : cases) {
        const HttpResponse r = Http::FetchBlocking(c.url, c.options);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        // An empty expected body means "not compared" here; a redirect, for example, may carry
        // some text of its own.
        if (!c.body.empty()) {
            EXPECT_EQ(r.body, c.body) << c.name;
        }
        // Looks for a fragment only, since libcurl's full message has details around it, such as
        // the port.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.failure, c.failure) << c.name;
    }
    EXPECT_TRUE(log->ContainsError("Http: GET ftp://127.0.0.1/file refused"));
}

TEST_F(HttpTest, AnswersOverTheSizeCapAreRefusedWithAnErrorLine) {
    HttpOptions small;
    small.maxBodySize = 1000;
    // /big announces 200000 bytes up front, while /big-chunked can only be caught by counting what
    // arrives. Both must end in the same refusal.
    for (const char* path : {"/big", "/big-chunked"}) {
        const HttpResponse r = Http::FetchBlocking(server.Url(path), small);
        EXPECT_FALSE(r.ok) << path;
        // Unlike a 404, whose page is kept, an answer over the cap leaves no partial body behind.
        EXPECT_TRUE(r.body.empty()) << path << ": " << r.body.size() << " bytes kept";
        EXPECT_TRUE(log->ContainsError(std::string("Http: GET ") + server.Url(path) +
                                       " refused: body larger than 1000 bytes"))
            << path;
    }
    // Pictures are capped whatever the caller's options say.
    std::optional<HttpResponse> got;
    HttpOptions roomy;
    // 64 MiB allowed by the caller, yet the error below must name kMaxPictureBytes: the picture
    // cap wins.
    roomy.maxBodySize = 64 * 1024 * 1024;
    Http::GetPicture(
        server.Url("/huge-picture"), [&](const HttpResponse& r, const std::optional<Pixels>&) { got = r; },
        roomy, queue);
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->error.find("body larger than " + std::to_string(HttpOptions::kMaxPictureBytes)),
              std::string::npos)
        << got->error;
    EXPECT_EQ(got->failure, HttpResponse::Failure::TooLarge);
}

TEST_F(HttpTest, RedirectsAreFollowedAndOnlyTheFinalHeadersAreKept) {
    const HttpResponse r = Http::FetchBlocking(server.Url("/redirect"));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "hello world");
    // Both headers belonged to the 302 answer, so finding either would mean that the first hop's
    // headers were not cleared.
    EXPECT_EQ(r.headers.count("x-hop"), 0u);
    EXPECT_EQ(r.headers.count("location"), 0u);
    EXPECT_EQ(r.headers.at("x-test"), "yes");
}

TEST_F(HttpTest, SlowServerRunsIntoTheTotalTimeout) {
    HttpOptions options;
    // Far below the 20 s for which /slow can hold its answer, so the timeout must come first.
    options.totalTimeout = 300ms;
    std::optional<HttpResponse> got;
    Http::GetText(
        server.Url("/slow"), [&](const HttpResponse& r) { got = r; }, options, queue);
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    // Only after the result is in: an earlier release could let the answer arrive in time. It also
    // frees the handler for shutdown.
    server.ReleaseSlow();
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->error.find("Timeout"), std::string::npos) << got->error;
    EXPECT_EQ(got->failure, HttpResponse::Failure::Timeout);
}

TEST_F(HttpTest, FileUrlsReadLocalFiles) {
    testutil::TestDir dir;
    // The space in the name is written %20 in the URL below, so the read works only if the path is
    // percent-decoded.
    testutil::WriteText(dir / "data file.json", "{\"a\": 1}");
    std::optional<HttpResponse> got;
    Http::GetText(
        "file://" + (dir / "data%20file.json").string(), [&](const HttpResponse& r) { got = r; }, {}, queue);
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->body, "{\"a\": 1}");

    const HttpResponse missing = Http::FetchBlocking("file://" + (dir / "missing.json").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());

    // Read directly or through libcurl (a host it must judge), the answers agree.
    testutil::WriteText(dir / "big.txt", std::string(100, 'x'));
    HttpOptions small;
    small.maxBodySize = 50;
    struct Case {
        std::string url;
        HttpOptions options;
        bool ok;
        std::string body, error;
    };
    const std::string file = (dir / "data%20file.json").string();
    // Covers an upper-case scheme, a localhost host, a directory, and a 100-byte file against a
    // cap of 50, once plain and once with a query.
    for (const Case& c : std::vector<Case>{
             {"FILE://" + file, {}, true, "{\"a\": 1}", ""},
             {"file://localhost" + file, {}, true, "{\"a\": 1}", ""},
             {"file://" + dir.path().string() + "/", {}, false, "", "Couldn't read a file:// file"},
             {"file://" + (dir / "big.txt").string(), small, false, "", "body larger than 50 bytes"},
             {"file://" + (dir / "big.txt").string() + "?x", small, false, "", "body larger than 50 bytes"},
         }) {
        SCOPED_TRACE(c.url);
        const HttpResponse r = Http::FetchBlocking(c.url, c.options);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.body, c.body);
        // Compares only the start of the message. For the successful cases the expected text is
        // empty, so this check holds whatever the error says.
        EXPECT_EQ(r.error.substr(0, c.error.size()), c.error);
        // No HTTP exchange takes place for a file, so the status stays 0 even on success.
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(HttpTest, GetBytesKeepsBinaryBodiesWhole) {
    std::optional<std::vector<uint8_t>> bytes;
    HttpResponse response;
    Http::GetBytes(
        server.Url("/binary"),
        [&](const HttpResponse& r, const std::vector<uint8_t>& b) {
            response = r;
            bytes = b;
        },
        {}, queue);
    ASSERT_TRUE(DrainUntil([&] { return bytes.has_value(); }));
    EXPECT_TRUE(response.ok);
    // Zero bytes at the start and in the middle show that the body is never handled as a C string.
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{0, 1, 0xff, 0, 't', 'a', 'i', 'l'}));
    // The bytes are delivered in the vector alone; the response carries no second copy as text.
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpTest, GetPictureDecodesOnTheWorkerAndReportsBodiesThatAreNotPictures) {
    std::optional<Pixels> picture;
    std::optional<HttpResponse> pictureResponse, textResponse;
    // Starts out holding a value, so the last check proves that the callback passed an empty
    // optional and not merely that nothing was set.
    std::optional<Pixels> notPicture{Pixels{}};
    Http::GetPicture(
        server.Url("/picture"),
        [&](const HttpResponse& r, const std::optional<Pixels>& p) {
            pictureResponse = r;
            picture = p;
        },
        {}, queue);
    Http::GetPicture(
        server.Url("/hello"),
        [&](const HttpResponse& r, const std::optional<Pixels>& p) {
            textResponse = r;
            notPicture = p;
        },
        {}, queue);
    // The two transfers may finish in either order, so wait for both before looking at either.
    ASSERT_TRUE(DrainUntil([&] { return pictureResponse && textResponse; }));
    ASSERT_TRUE(picture) << pictureResponse->error;
    EXPECT_TRUE(pictureResponse->ok);
    EXPECT_EQ(picture->rgba, TinyPicture().rgba);
    EXPECT_FALSE(textResponse->ok);
    // The transfer itself went well; `ok` is false because decoding failed afterwards.
    EXPECT_EQ(textResponse->status, 200);
    EXPECT_EQ(textResponse->error, "PNG: not a PNG file");
    EXPECT_FALSE(notPicture);
}

// Cancelling is for the rest of the process, so it happens in a child (a
// death test re-runs this test alone), which prints what it saw.
void CancelAStalledTransferAndReport() {
    Log::SetConsoleEnabled(false);
    scrubtest::StallingServer server(120s);
    server.Start();
    HttpOptions patient;
    // Long enough that an early end can only come from the cancel.
    patient.totalTimeout = 60s;
    std::optional<HttpResponse> inFlight;
    std::thread transfer([&] { inFlight = Http::FetchBlocking(server.Url("/stalls"), patient); });
    // The cancel has to hit a transfer under way, so first make sure that the server holds the
    // request.
    if (!server.WaitForStalls(1, 30s)) {
        std::fprintf(stderr, "the transfer never reached the server\n");
        // std::exit does not destroy locals, so the thread still running here is not destructed
        // while joinable, which would abort the process. Code 1 fails the parent's expectation.
        std::exit(1);
    }
    Http::CancelTransfers();
    // After the join `inFlight` can be read without a lock.
    transfer.join();
    // The server is still up and would count this request, so "1 asked" in the report shows that
    // the refusal came before any connection.
    const HttpResponse later = Http::FetchBlocking(server.Url("/later"), patient);
    std::string localBody;
    {
        // The extra scope lets the directory clean up after itself; the std::exit below would skip
        // its destructor.
        testutil::TestDir dir;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is fetched.
        std::ofstream(dir / "f.txt") << "local";
        localBody = Http::FetchBlocking(Http::FileUrl(dir / "f.txt")).body;
    }
    // Stopped by hand for the same reason: no destructor runs on the way out.
    server.Stop();
    // The failure is printed as its enum number, and the parent matches this line exactly;
    // reordering HttpResponse::Failure or changing the wording breaks the match.
    std::fprintf(stderr, "in flight: %d %s; later: %d %s, %d asked; file: %s\n",
                 static_cast<int>(inFlight->failure), inFlight->error.c_str(),
                 static_cast<int>(later.failure), later.error.c_str(), server.Stalled(), localBody.c_str());
    std::exit(0);
}

// A plain TEST without the fixture, so no LocalServer thread is running when the child process is
// started.
TEST(HttpCancelTest, CancellingEndsTransfersInFlightAndRefusesLaterOnesButNotLocalFiles) {
    // Starts the test binary afresh for the child instead of only forking, which suits a body that
    // makes threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without the cancel the first transfer would wait its minute out and end as a timeout (4).
    EXPECT_EXIT(CancelAStalledTransferAndReport(), ::testing::ExitedWithCode(0),
                "^in flight: 5 cancelled: the run is ending; later: 5 cancelled: the run is ending, 1 asked; "
                "file: local\n$");
}

// The exception must come out of the call itself, on the calling thread; without a queue there is
// nowhere to deliver a failure later.
TEST_F(HttpTest, NoQueueIsAContractViolation) {
    EXPECT_THROW(Http::GetText(
                     server.Url("/hello"), [](const HttpResponse&) {}, {}, nullptr),
                 NullReferenceError);
}

// Writes a throw-away self-signed certificate and key for 127.0.0.1.
bool MakeSelfSignedCertificate(const std::filesystem::path& certPath, const std::filesystem::path& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    // X.509 versions count from zero, so 2 stands for version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now for 3600 seconds, so an expired date is not what gets it refused.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // Points into the certificate, which keeps ownership; it must not be freed separately.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, and the signature below uses the certificate's own
    // key: that makes it self-signed.
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would make it invalid.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    if (FILE* f = std::fopen(certPath.c_str(), "w")) {
        ok = ok && PEM_write_X509(f, cert);
        std::fclose(f);
    }
    if (FILE* f = std::fopen(keyPath.c_str(), "w")) {
        // No cipher and no password: the key is written unencrypted, so the server can load it
        // without a prompt.
        ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

TEST_F(HttpTest, HttpsPeersThatCannotBeVerifiedAreRefused) {
    testutil::TestDir dir;
    ASSERT_TRUE(MakeSelfSignedCertificate(dir / "cert.pem", dir / "key.pem"));
    // The server serves the usual routes, so /hello would answer if the client accepted the
    // certificate.
    LocalServer tls(
        std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str()));
    const HttpResponse r = Http::FetchBlocking(tls.Url("/hello", "https"));
    EXPECT_FALSE(r.ok);
    // Status 0 and an empty body show that the connection ended in the handshake, before any HTTP
    // answer was read.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace engine
