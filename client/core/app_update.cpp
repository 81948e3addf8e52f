/*
 * Asks the server's feed for a newer build and either brings the new pack in while the game starts
 * or points the player to a new app. check() returns nothing when the start may go on at once,
 * else a pending result that the start waits on. The download is a coroutine handed to the update
 * window: it fetches the signature and the pack into part files, verifies them, moves them into
 * place, writes the meta and restarts the game. The transfer, the progress timer and the button
 * share one progress object, and copies of `released` share one state with the caller.
 */
#include "client/core/app_update.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "client/core/lang.h"
#include "client/core/patcher.h"
#include "client/core/text_format.h"
#include "client/core/update_window.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/core/timer.h"
#include "engine/host/build_settings.h"
#include "engine/host/host.h"
#include "engine/io/file_signature.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/net/http_client.h"
#include "engine/ui/button.h"

namespace {

constexpr const char* INVALID_LINE = "Pacote de atualização inválido: apagado.";
constexpr double MB = 1048576.0;

// Whether a text may stand in a request line as it is: printable ASCII without blanks or the
// characters that never appear unescaped in an address. Feed paths are outside input.
bool url_safe(std::string_view url) {
    if (url.empty()) return false;
    // Read as unsigned, so bytes of accented letters compare as large numbers: 0xC3 is 195, above
    // 0x7f, and is refused. A signed char would make them negative.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return false;
        if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

std::string translated(std::string_view text) {
    return Lang::instance().t(text);
}

// The screen tree's root holds the window, so that it outlives the screen that asked for it.
Node* window_holder(Node* parent) {
    // A parent outside a tree, or null, is handed back as it is.
    if (parent && parent->tree()) return parent->tree()->root();
    return parent;
}

std::optional<HttpRequest> get_request(std::string_view url, int64_t timeout_ms, size_t max_bytes) {
    // Both a refused character and an address that does not parse give nullopt, so callers have
    // one failure to handle. _download also calls this just to test an address.
    if (!url_safe(url)) return std::nullopt;
    auto parts = HttpClient::parse_url(url);
    if (!parts) return std::nullopt;
    HttpRequest req;
    req.scheme = parts->scheme;
    req.host = parts->host;
    req.port = parts->port;
    req.target = parts->target;
    req.timeout_ms = timeout_ms;
    req.max_body_bytes = max_bytes;
    return req;
}

}  // namespace

namespace {
AppUpdate::Limits& stored_limits() {
    static AppUpdate::Limits limits;
    return limits;
}
}  // namespace

void AppUpdate::set_limits(Limits limits) {
    stored_limits() = std::move(limits);
}

const AppUpdate::Limits& AppUpdate::limits() {
    return stored_limits();
}

int64_t AppUpdate::local_build() {
    return Patcher::read_build_file();
}

std::optional<std::string> AppUpdate::base_address() {
    auto text = Vfs::instance().read_data(PUBLIC_CONFIG_PATH);
    // A missing or unreadable config gives nullopt, and check() then ends without a window.
    if (!text) return std::nullopt;
    auto cfg = JsonIo::parse_object(*text, MAX_FEED_BYTES);
    if (!cfg) return std::nullopt;
    return jstr(*cfg, "scheme", "https") + "://" + jstr(*cfg, "host", "");
}

std::shared_ptr<HttpClient> AppUpdate::_http() {
    // One client for all requests. Callers hold their own shared pointer while they wait on it.
    static std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    return http;
}

Task<std::optional<PendingDone>> AppUpdate::check(Node* parent) {
    const Host& host = Host::instance();
    // Only public Android builds without the "play" feature look for updates here; for the others
    // the start goes on without a request.
    if (host.has_feature("play") || !host.has_feature("android") || !host.has_feature("public"))
        co_return std::nullopt;
    const auto base = base_address();
    if (!base) co_return std::nullopt;

    // The time in the query makes the address change every second, so a cache that goes by address
    // does not answer with an old feed.
    const std::string feed_url =
        *base + std::string(FEED_PATH) + "?t=" + std::to_string(Clock::unix_s());
    auto req = get_request(feed_url, limits().feed_timeout_ms, MAX_FEED_BYTES);
    if (!req) {
        Log::info("AppUpdate: endereço do feed inválido");
        co_return std::nullopt;
    }
    auto http = _http();
    const HttpResponse res = co_await http->request(std::move(*req));
    if (res.result != HttpResult::OK || res.status != 200) {
        Log::info("AppUpdate: feed sem resposta (" + std::to_string(int(res.result)) + "/" +
                  std::to_string(res.status) + ")");
        co_return std::nullopt;
    }
    const auto feed = JsonIo::parse_object(res.body, MAX_FEED_BYTES);
    if (!feed) {
        Log::info("AppUpdate: o feed não é um objeto JSON");
        co_return std::nullopt;
    }
    const int64_t build = jint(*feed, "build", 0);
    // An equal build is no update: with 41 installed, a feed of 41 ends here and 42 goes on. A
    // feed without a build number reads as 0.
    if (build <= local_build()) co_return std::nullopt;

    const std::string pck = jstr(*feed, "pck", "");
    const int64_t apk_min = jint(*feed, "apk_min", 0);
    Node* holder = window_holder(parent);
    // The pack can be taken only by an app that is new enough: app build 12 with apk_min 12
    // downloads it, while apk_min 13 leads to the new-app window. A feed that names no pack leads
    // there too.
    if (!pck.empty() && Patcher::apk_build() >= apk_min) {
        UpdateWindow* w =
            UpdateWindow::open(holder, translated("Atualizando o jogo"),
                               translated("Baixando a versão nova. Não feche o jogo."));
        if (!w) co_return std::nullopt;
        w->add_progress();
        PendingDone released;
        // A missing or negative size becomes 0, which _download takes as unknown.
        const int64_t size_hint = std::max<int64_t>(0, jint(*feed, "pck_size", 0));
        // The window gets the task and the caller gets `released`, so the start waits on the
        // signal and not on the whole download.
        w->start(_download(w, *base + "/" + pck, build, apk_min, size_hint, released));
        co_return released;
    }
    _show_new_app(holder, *base + std::string(PAGE_PATH));
    // The new-app window never lets the start go on.
    co_return PendingDone();
}

void AppUpdate::_show_new_app(Node* holder, std::string page) {
    UpdateWindow* w = UpdateWindow::open(
        holder, translated("Atualização disponível"),
        translated("Esta versão precisa de um aplicativo novo. Toque em Atualizar: o download "
                   "começa e, no fim, o Android pergunta se quer instalar. Depois é só abrir o "
                   "jogo de novo."));
    if (!w) return;
    Button* go = w->add_button("Atualizar agora");
    go->set_text_color(UiKit::GREEN);
    // The window stays open after the tap, and the button can be pressed again if the page did not
    // open.
    go->pressed.connect(w, [page = std::move(page)] { Host::instance().open_url(page); });
}

// The order of steps protects the installed pack: until the new one is verified, only part files
// are written, and an early exit leaves the old pack in place. Each early exit also sets
// `released`, so a failed update does not hold the start.
Task<void> AppUpdate::_download(UpdateWindow* w, std::string url, int64_t build, int64_t apk_min,
                                int64_t size_hint, PendingDone released) {
    Vfs& vfs = Vfs::instance();
    const std::string pack_part = std::string(Patcher::PACK) + std::string(PART_SUFFIX);
    const std::string sig_part = std::string(Patcher::SIG) + std::string(PART_SUFFIX);
    // Captures by reference work here because these locals live in the coroutine's frame and the
    // lambda is called only from within it.
    auto drop_parts = [&vfs, &pack_part, &sig_part] {
        vfs.remove_user(pack_part);
        vfs.remove_user(sig_part);
    };
    auto progress = std::make_shared<DownloadProgress>();
    // From the start the window offers to go on without the update (a download that crawls
    // must not hold the start), and on failure too; the start goes on beneath it. Going on
    // ends a download still running.
    Button* go_on = nullptr;
    auto offer_to_go_on = [w, &go_on, progress, released] {
        // Called at the start and again on failure; the second call must not add another button.
        if (go_on) return;
        go_on = w->add_button("Continuar sem atualizar");
        // This handler is kept by the button, outside the coroutine, so it copies what it needs.
        // The transfer is told to stop before the start is released and the window goes.
        go_on->pressed.connect(w, [w, progress, released] {
            progress->cancelled.store(true);
            released.set({});
            w->queue_free();
        });
    };
    auto failed = [&](int code, int status) {
        w->set_info(TextFormat::fill(
                        translated("Falhou o download (%d/%d). Tente de novo ao abrir o jogo."),
                        code, status),
                    UiKit::RED);
        offer_to_go_on();
        released.set({});
    };
    auto cannot_start = [&] {
        w->set_info(translated("Não foi possível começar o download."), UiKit::MUTED);
        offer_to_go_on();
        released.set({});
    };

    offer_to_go_on();

    std::error_code ec;
    const auto dir = vfs.user_file(Patcher::DIR);
    const auto pack_part_file = vfs.user_file(pack_part);
    if (!dir || !pack_part_file || !vfs.make_user_dir(Patcher::DIR)) {
        Log::error("AppUpdate: a pasta de atualização não pôde ser criada");
        cannot_start();
        co_return;
    }
    const std::string sig_url = url + std::string(SIG_SUFFIX);
    auto sig_req = get_request(sig_url, limits().feed_timeout_ms, MAX_SIG_BYTES);
    // The pack's address is tested before anything is fetched. The request built for the test is
    // thrown away, since download() takes the address itself.
    if (!sig_req || !get_request(url, 0, 0)) {
        Log::error("AppUpdate: endereço do pacote inválido");
        cannot_start();
        co_return;
    }

    // The signature comes first: a pack that cannot be checked is not fetched at all.
    auto http = _http();
    const HttpResponse sig = co_await http->request(std::move(*sig_req));
    if (sig.result != HttpResult::OK || sig.status != 200) {
        Log::error("AppUpdate: assinatura do pacote indisponível (" +
                   std::to_string(int(sig.result)) + "/" + std::to_string(sig.status) + ")");
        failed(int(sig.result), sig.status);
        co_return;
    }
    // Exactly one signature's length is accepted. The body in memory is what the pack is verified
    // against; the file is what gets installed beside it.
    if (sig.body.size() != FileSignature::SIGNATURE_BYTES || !vfs.write_user(sig_part, sig.body)) {
        Log::error(INVALID_LINE);
        drop_parts();
        failed(RESULT_INVALID_PACK, sig.status);
        co_return;
    }

    auto* poll = w->add<Timer>(POLL_SECONDS, false);
    poll->timeout.connect(w, [w, progress, size_hint] {
        const int64_t announced = progress->expected.load();
        // The length announced by the transfer wins over the feed's hint. With neither, the bar
        // and the text stay as they are, which also avoids a division by zero.
        const int64_t total = announced > 0 ? announced : size_hint;
        if (total <= 0) return;
        const int64_t got = progress->received.load();
        // With 1572864 of 6291456 bytes received this sets 25, and the text below reads 1.5 / 6.0
        // MB.
        w->set_progress(100.0 * double(got) / double(total));
        w->set_info(TextFormat::fill("%.1f / %.1f MB", double(got) / MB, double(total) / MB),
                    UiKit::MUTED);
    });
    poll->start();
    // The feed's size can lower the byte limit but not lift it above max_pack_bytes. A hint of 0
    // leaves max_pack_bytes as the limit.
    DownloadLimits bounds;
    bounds.idle_timeout_ms = limits().idle_timeout_ms;
    bounds.timeout_ms = limits().download_timeout_ms;
    bounds.min_bytes_per_s = limits().min_bytes_per_s;
    bounds.rate_window_ms = limits().rate_window_ms;
    // An announced length is held by the transfer itself; the hint bounds the rest.
    bounds.max_bytes = size_hint > 0
                           ? std::min(limits().max_pack_bytes, size_hint + SIZE_MARGIN_BYTES)
                           : limits().max_pack_bytes;
    const HttpResponse r = co_await http->download(url, *pack_part_file, progress, bounds);
    // Stopped before any outcome is shown, or a late tick would write the megabyte count over the
    // failure or success text.
    poll->stop();
    poll->queue_free();

    if (r.result != HttpResult::OK || r.status != 200) {
        Log::error("AppUpdate: download falhou (" + std::to_string(int(r.result)) + "/" +
                   std::to_string(r.status) + ") " + r.error);
        drop_parts();
        failed(int(r.result), r.status);
        co_return;
    }
    // Checked before it replaces anything; Patcher checks it again before mounting it.
    const std::string key = limits().public_key_hex.empty()
                                ? std::string(BuildSettings::update_public_key())
                                : limits().public_key_hex;
    // The feed's build and apk_min go into the check together with the file, so a pack signed for
    // other numbers is refused as well.
    if (!FileSignature::verify(*pack_part_file, Patcher::signed_suffix(build, apk_min), sig.body,
                               key)) {
        Log::error(INVALID_LINE);
        drop_parts();
        failed(RESULT_INVALID_PACK, r.status);
        co_return;
    }

    // The old meta goes first, so that an interruption leaves a pack without a meta (which
    // Patcher deletes), never a new pack under the old numbers.
    vfs.remove_user(Patcher::META);
    const auto pack_file = vfs.user_file(Patcher::PACK);
    const auto sig_file = vfs.user_file(Patcher::SIG);
    const auto sig_part_file = vfs.user_file(sig_part);
    // If one of the paths cannot be had, both renames are skipped and the failure branch below
    // cleans up.
    bool placed = pack_file && sig_file && sig_part_file;
    if (placed) {
        // The part name differs only by its suffix, so the file stays in the same folder and is
        // moved without copying. The error code form reports failure through ec and does not
        // throw.
        std::filesystem::rename(*pack_part_file, *pack_file, ec);
        placed = !ec;
    }
    if (placed) {
        std::filesystem::rename(*sig_part_file, *sig_file, ec);
        placed = !ec;
    }
    Json meta = Json::object();
    meta["build"] = build;
    meta["apk_min"] = apk_min;
    // The meta is written last and only when both files are in place, so its presence stands for a
    // complete set.
    if (!placed || !vfs.write_user(Patcher::META, JsonIo::dump(meta))) {
        Log::error("AppUpdate: o pacote baixado não pôde ser guardado");
        // The old meta is already gone, so there is no earlier pack to fall back to; what was
        // placed is deleted along with the parts.
        Patcher::delete_pack();
        drop_parts();
        failed(int(HttpResult::FILE_ERROR), r.status);
        co_return;
    }

    w->set_progress(100);
    w->set_info(translated("Pronto! Reiniciando o jogo com a versão nova..."), UiKit::GREEN);
    // With the pack in place there is nothing left to skip.
    if (go_on) go_on->queue_free();
    Button* close = w->add_button("Fechar o jogo", true);
    close->pressed.connect(w, [] {
        // Closing by hand asks for no restart; the new pack is already stored for the next start.
        Host::instance().restart_after_quit(false);
        Host::instance().quit(0);
    });
    // The start is released even on success, so it goes on beneath the window during the short
    // wait before the restart.
    released.set({});

    co_await delay_ms(static_cast<int64_t>(RESTART_SECONDS * 1000));
    Host::instance().restart_after_quit(true);
    Host::instance().quit(0);
}
