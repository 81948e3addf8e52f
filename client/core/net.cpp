// Net: the server address, the game-server client, sign-in, the session and its upkeep.
#include "client/core/net.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "client/core/event_bus.h"
#include "client/core/lang.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/host/build_settings.h"
#include "engine/host/host.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"

namespace {

std::unique_ptr<Net>& service() {
    static std::unique_ptr<Net> net;
    return net;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A whole decimal number, or nothing.
std::optional<int64_t> parse_whole(std::string_view s) {
    s = trim(s);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

bool valid_port(int64_t p) {
    return p >= 1 && p <= 65535;
}

// The port of the address file: a number, or a numeric text.
int64_t config_port(const Json& cfg) {
    const Json& v = jget(cfg, "port");
    std::optional<int64_t> p;
    if (v.is_number()) p = as_int(v);
    if (v.is_string()) p = parse_whole(v.get<std::string>());
    if (!jhas(cfg, "port")) return 7350;
    if (!p || !valid_port(*p)) {
        Log::error("Net: porta inválida na configuração do servidor; usando 7350");
        return 7350;
    }
    return *p;
}

std::string hex_of(const std::string& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 0x0f]);
    }
    return out;
}

// The pass phrase of the session file: the build's fixed part and this device's own id, so
// that the file is useless when copied elsewhere.
std::string session_phrase() {
    return std::string(BuildSettings::login_phrase()) + Host::instance().unique_id();
}

}  // namespace

Net& Net::instance() {
    auto& net = service();
    if (!net) net.reset(new Net());
    return *net;
}

void Net::reset() {
    // Moved out first, so that anything the old service's teardown touches sees no service.
    auto old = std::move(service());
    old.reset();
}

Net::Net() {
    const Json cfg = _load_config();
    inventory_changed.connect(_life, [this] { _story_check(); });
    GameClient::Config c;
    c.server_key = jstr(cfg, "server_key", "");
    c.host = jstr(cfg, "host", "127.0.0.1");
    c.port = static_cast<int>(config_port(cfg));
    c.scheme = jstr(cfg, "scheme", "http");
    c.timeout_ms = REQUEST_TIMEOUT_MS;
    c.log_level = Log::Level::ERROR;
    client = std::make_unique<GameClient>(c);
    _index_opcodes();
    EventBus::instance().data_loaded.connect(_life, [this] { _index_opcodes(); });
}

Net::~Net() {
    // Pending work first: it may still refer to the socket and the client.
    _tasks.clear();
    if (socket) {
        socket->received_match_state.disconnect_all();
        socket->received_notification.disconnect_all();
        socket->closed.disconnect_all();
        socket->close();
    }
}

Json Net::_load_config() const {
    std::string path(CONFIG_PATH);
    const Host& host = Host::instance();
    if (host.has_feature("public") && Vfs::instance().data_exists(PUBLIC_CONFIG_PATH)) {
        path = std::string(PUBLIC_CONFIG_PATH);
    }
    const auto text = Vfs::instance().read_data(path);
    std::optional<Json> cfg;
    if (text) cfg = JsonIo::parse_object(*text, 64 * 1024);
    if (!cfg) {
        Log::error("Net: configuração do servidor ausente em " + path);
        return Json::object();
    }
    if (host.has_feature("web")) _use_page_address(*cfg);
    const std::string qx_port = host.env("QX_PORT").value_or("");
    if (!qx_port.empty()) {
        const std::string qx_host = host.env("QX_HOST").value_or("");
        (*cfg)["host"] = qx_host.empty() ? std::string("127.0.0.1") : qx_host;
        const auto p = parse_whole(qx_port);
        if (p && valid_port(*p)) {
            (*cfg)["port"] = *p;
        } else {
            Log::error("Net: QX_PORT inválido; a porta da configuração fica");
        }
    }
    return *cfg;
}

void Net::_use_page_address(Json& config) {
    const Host::PageLocation& page = Host::instance().page_location();
    if (page.hostname.empty()) return;
    const bool https = page.protocol == "https:";
    config["host"] = page.hostname;
    config["scheme"] = https ? "https" : "http";
    const auto p = parse_whole(page.port);
    config["port"] = p && valid_port(*p) ? *p : (https ? 443 : 80);
}

// ---- Sign-in --------------------------------------------------------------------------------

Task<std::string> Net::login_guest() {
    const std::string id = _device_id();
    auto result = co_await client->authenticate_device(id, true);
    co_return _finish_login(result);
}

Task<std::string> Net::login_email(std::string email, std::string password, bool create) {
    auto result =
        co_await client->authenticate_email(std::move(email), std::move(password), create);
    co_return _finish_login(result);
}

std::string Net::_finish_login(const NetResult<Session>& result) {
    if (!result.ok()) return _friendly_error(result.error);
    _set_session(*result.value);
    return "";
}

Task<void> Net::logout() {
    leave_world();
    if (session) {
        // Whatever the answer, or none within the client's time-out: the session ends here.
        (void)co_await client->session_logout(*session);
    }
    session.reset();
    Vfs::instance().remove_user(SESSION_FILE);
}

void Net::_set_session(Session s) {
    session = std::move(s);
    // The tokens are secrets: encrypted, owner-only, and never read back by a later run.
    Settings file;
    file.set("session", "token", session->token());
    file.set("session", "refresh_token", session->refresh_token());
    (void)file.save_encrypted(SESSION_FILE, session_phrase());
}

std::string Net::_device_id() const {
    // Read without following a link, and taken only as an id could be: anything else in the
    // file (another file's text, a huge or binary blob) would go to the server as our identity.
    if (const auto text = Vfs::instance().read_user(DEVICE_ID_FILE, 4096)) {
        const std::string_view id = trim(*text);
        const bool id_like =
            id.size() >= 10 && id.size() <= MAX_DEVICE_ID_CHARS &&
            std::all_of(id.begin(), id.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
            });
        if (id_like) return std::string(id);
    }
    const std::string id = hex_of(Random::crypto_bytes(16));
    // The guest's only credential: owner-only. A failed write still signs in with this id.
    (void)Vfs::instance().write_user(DEVICE_ID_FILE, id, true);
    return id;
}

// ---- Session upkeep ------------------------------------------------------------------------

bool Net::_session_fresh() const {
    return session && !session->expires_within(REFRESH_MARGIN_SEC, Clock::unix_s());
}

Task<bool> Net::_ensure_session(bool force) {
    if (!session) co_return false;
    if (!force && _session_fresh()) co_return true;
    while (_refreshing)
        co_await next_frame();
    if (!session) co_return false;
    if (!force && _session_fresh()) co_return true;
    if (session->refresh_expired(Clock::unix_s())) co_return false;
    // The refresh belongs to the service, not to the caller that happened to start it: a caller
    // freed meanwhile must not leave the flag set for everyone else.
    const uint64_t seen = _refreshes_done;
    _spawn(_refresh_session(*session));
    co_await _until_moved(&_refreshes_done, seen);
    co_return _refresh_ok;
}

Task<void> Net::_refresh_session(Session old) {
    _refreshing = true;
    auto result = co_await client->session_refresh(old);
    _refreshing = false;
    // A sign-out or another sign-in while the refresh was out keeps its own session.
    const bool same = session && session->refresh_token() == old.refresh_token();
    if (result.ok() && same) _set_session(*result.value);
    _refresh_ok = result.ok() && same;
    ++_refreshes_done;
    // Only a refusal ends it: a refresh that got no answer may work on the next try.
    if (!result.ok() && same && result.error.status == 401) _end_session();
}

void Net::_end_session() {
    if (!session) return;
    Log::info("Net: the server refused the session's refresh; a new sign-in is needed");
    leave_world();
    session.reset();
    Vfs::instance().remove_user(SESSION_FILE);
    _set_status(Lang::instance().t("sem conexão"));
    session_ended.emit(Lang::instance().t("Sua sessão terminou. Entre de novo."));
}

Task<void> Net::_until_moved(const uint64_t* counter, uint64_t seen) {
    // Tested once per frame, like every wait on work of the service's own.
    while (*counter == seen)
        co_await next_frame();
}

std::string Net::_friendly_error(const NetError& error) {
    const int s = error.status;
    const std::string msg = lower_ascii(error.message);
    const Lang& lang = Lang::instance();
    if (s == 401) return "E-mail ou senha incorretos.";
    if (s == 409) return lang.t("Já existe uma conta com esse e-mail.");
    if (s == 404) return lang.t("Conta não encontrada. Toque em \"Criar conta\".");
    if (s == 400 && msg.find("password") != std::string::npos) {
        return "A senha precisa ter pelo menos 8 caracteres.";
    }
    if (s == 400 && msg.find("email") != std::string::npos) return lang.t("E-mail inválido.");
    if (s <= 0 || s >= 500) return lang.t("Sem conexão com o servidor. Verifique a internet.");
    return error.message;
}

void Net::_spawn(Task<void> task) {
    std::erase_if(_tasks, [](const Task<void>& t) { return t.done(); });
    if (!task.done()) _tasks.push_back(std::move(task));
}
