#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"

// A data root of its own in a temporary folder, with the table files a test writes, the log
// lines captured, and GameData and Lang reset afterwards.
class DataRootFixture : public testing::Test {
  protected:
    void SetUp() override {
        _old_root = Vfs::instance().data_root();
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-data-" + std::to_string(::getpid()) + "-" + std::to_string(++_count));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "shared" / "data");
        Vfs::instance().set_data_root(_root);
        _old_sink = Log::set_sink([this](Log::Level level, std::string_view line) {
            if (level == Log::Level::ERROR) errors.emplace_back(line);
        });
        GameData::instance().reset();
        Lang::instance().reset();
        Lang::instance().set_locale_source([] { return std::string("pt_BR.UTF-8"); });
    }

    void TearDown() override {
        Lang::instance().reset();
        Lang::instance().set_locale_source(nullptr);
        GameData::instance().reset();
        Log::set_sink(_old_sink);
        Vfs::instance().set_data_root(_old_root);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    // Writes shared/data/<name> with the given text.
    void write(std::string_view name, std::string_view text) {
        std::ofstream(_root / "shared" / "data" / std::string(name), std::ios::binary) << text;
    }
    // Writes any file of the data root (folders made as needed).
    void write_file(std::string_view rel, std::string_view bytes) {
        const auto path = _root / std::string(rel);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    const std::filesystem::path& root() const { return _root; }
    void remove(std::string_view name) {
        std::filesystem::remove(_root / "shared" / "data" / std::string(name));
    }

    std::vector<std::string> errors;

  private:
    static inline int _count = 0;
    std::filesystem::path _root;
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
};
