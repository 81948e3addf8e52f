#pragma once
#include <string>

#include "engine/io/json.h"

// What one stand-in endpoint answers: 200 with a JSON body, or an error in the server's shape
// (HTTP status from the gRPC code, body {"code","message"}).
struct StandinOutcome {
    int status = 200;
    int code = 0;
    std::string message;
    Json body = Json::object();

    bool ok() const { return status == 200; }
    static StandinOutcome success(Json body) { return StandinOutcome{200, 0, "", std::move(body)}; }
    static StandinOutcome error(int grpc_code, std::string message) {
        return StandinOutcome{http_status(grpc_code), grpc_code, std::move(message),
                              Json::object()};
    }
    // The gateway's mapping of gRPC status codes to HTTP statuses.
    static int http_status(int grpc_code) {
        switch (grpc_code) {
            case 0:
                return 200;
            case 1:
                return 499;
            case 3:
            case 9:
            case 11:
                return 400;
            case 4:
                return 504;
            case 5:
                return 404;
            case 6:
            case 10:
                return 409;
            case 7:
                return 403;
            case 8:
                return 429;
            case 12:
                return 501;
            case 14:
                return 503;
            case 16:
                return 401;
            default:
                return 500;
        }
    }
};
