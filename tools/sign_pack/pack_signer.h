#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// The release side of update packs: makes the key pair whose public half a build is configured
// with (VELDRUN_UPDATE_PUBKEY), and signs a pack for the build numbers its feed announces, in
// the form the client checks before it keeps and before it mounts a pack.
class PackSigner {
  public:
    // What an operation did: "" on success, else what went wrong.
    struct Outcome {
        std::string error;
        std::string public_key_hex;  // keygen: the key to configure the build with
        bool ok() const { return error.empty(); }
    };

    // Writes a new secret key (hex text, owner-only) to `secret_file`, which must not exist yet.
    static Outcome keygen(const std::filesystem::path& secret_file);
    // Signs `pack` for the build and the lowest app build into `signature_file` (the pack's
    // name followed by ".sig" when empty), after checking that the pack would be mounted:
    // a readable archive whose every entry stays inside the data root.
    static Outcome sign(const std::filesystem::path& secret_file, const std::filesystem::path& pack,
                        int64_t build, int64_t apk_min, std::filesystem::path signature_file = {});
};
