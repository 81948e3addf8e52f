/*
 * Owns one server for each test object and builds client settings from that server's own key and
 * port, so a client follows whatever options the test chose.
 */
#include "tests/support/standin_fixture.h"

StandinFixture::StandinFixture() : StandinFixture(StandinServer::Options{}) {}

StandinFixture::StandinFixture(StandinServer::Options options)
    : server(std::make_unique<StandinServer>(std::move(options))) {}

GameClient::Config StandinFixture::client_config(int timeout_ms) const {
    GameClient::Config c;
    c.server_key = server->options().server_key;
    c.host = "127.0.0.1";
    c.port = server->port();
    c.scheme = "http";
    c.timeout_ms = timeout_ms;
    c.log_level = Log::Level::ERROR;
    return c;
}
