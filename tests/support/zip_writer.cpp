/*
 * Builds a zip archive through libzip from name and data pairs held in memory, replacing whatever
 * was at the path.
 */
#include "tests/support/zip_writer.h"

#include <zip.h>

bool ZipWriter::write(const std::filesystem::path& path, const Entries& entries, bool store) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(z, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last 0 leaves the bytes with entries, and libzip reads them only in zip_close, so
        // entries must outlive that call.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            ok = false;
            continue;
        }
        if (store) zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0 && ok;
}
