/*
 * Brings the process-wide services to a known state before a test and clears them after it, so
 * that entry screens run on the real services without a sound card. SetUp moves the data root
 * first, because the sounds, tables and language that follow are read from it. TearDown goes the
 * other way: the scene tree falls first, while the services its nodes use are still there, and the
 * log sink and data root are given back near the end. The helpers write files into that root and
 * read results from the recording device and the control tree.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/screen_fit.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/sound.h"
#include "client/ui/ui_kit.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/recording_device.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/host/host.h"
#include "engine/io/vfs.h"
#include "engine/ui/text_translator.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/support/ogg_maker.h"
#include "tests/support/test_loop.h"

// An entry screen's world for tests: a data root of its own holding the source tree's English
// table and the sound effects "click", "ok" and "error", the services started as the program
// starts them (tables, language, translation of controls), a 640 x 360 interface, a recording
// sound device, a desktop host, and none of the per-user files the entry screens write.
class ScreenFixture : public testing::Test {
  protected:
    // Removed by name both before and after a test, since a run that broke off never reached its
    // TearDown.
    static constexpr std::string_view USER_FILES[] = {"login.cfg",   "intro_seen", "scene_fx.cfg",
                                                      "audio.cfg",   "idioma.cfg", "machine_uid",
                                                      "session.cfg", "device_id"};

    void SetUp() override {
        // Read before the root is changed: it is the source of the copy below and what TearDown
        // restores.
        _old_root = Vfs::instance().data_root();
        // The process id keeps test programs running side by side apart, and the counter does so
        // for the tests within one program: "veldrun-screen-4711-1", then "veldrun-screen-4711-2".
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++_count));
        // Process ids come round again, so a folder of the same name may be left from a run that
        // broke off.
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "shared" / "data");
        std::filesystem::copy_file(_old_root / "shared" / "data" / "lang_en.json",
                                   _root / "shared" / "data" / "lang_en.json");
        Vfs::instance().set_data_root(_root);
        for (auto f : USER_FILES)
            Vfs::instance().remove_user(f);
        // The sink holds a pointer to this fixture. It must be replaced before the fixture dies,
        // or the next log line would be written into a destroyed vector.
        _old_sink = Log::set_sink(
            [this](Log::Level, std::string_view line) { log_lines.emplace_back(line); });
        for (const char* sfx : {"click", "ok", "error"})
            write_file(std::string(Sound::SFX_DIR) + sfx + "_1.ogg", tone());

        Host::instance().set_features({});
        Host::instance().set_user_args({});
        Host::instance().set_fullscreen(false);
        ScreenFit::instance().reset();
        SceneFx::reset();
        AudioServer::instance().reset();
        auto dev = std::make_unique<RecordingDevice>();
        // Taken before ownership moves to the audio server. The pointer does not own the device.
        rec = dev.get();
        AudioServer::instance().set_device(std::move(dev));
        Sound::reset();

        GameData::instance().reset();
        GameData::instance().load();
        Lang::instance().reset();
        // Fixed before start(), so that the locale of the machine running the tests does not
        // choose the language.
        Lang::instance().set_locale_source([] { return std::string("pt_BR.UTF-8"); });
        Lang::instance().start();
        TextTranslator::set_function([](std::string_view t) { return Lang::instance().t(t); });
        _lang_conn = Lang::instance().changed.connect(
            [](std::string) { TextTranslator::notify_language_changed(); });

        UiKit::reset_theme();
        ui.reset();
        ui.set_screen_size({640, 360});
    }

    void TearDown() override {
        SceneTree::instance().reset();
        ui.reset();
        Sound::reset();
        AudioServer::instance().reset();
        // The connection and the translation function both lead into Lang, so they are cut before
        // it is reset.
        _lang_conn.disconnect();
        TextTranslator::set_function(nullptr);
        Lang::instance().reset();
        Lang::instance().set_locale_source(nullptr);
        GameData::instance().reset();
        UiKit::reset_theme();
        ScreenFit::instance().reset();
        SceneFx::reset();
        Host::instance().set_features({});
        Host::instance().set_fullscreen(false);
        for (auto f : USER_FILES)
            Vfs::instance().remove_user(f);
        Log::set_sink(_old_sink);
        // The old root is back before the folder goes, so Vfs is not left pointing at a deleted
        // place. The error_code form keeps a failed removal from throwing.
        Vfs::instance().set_data_root(_old_root);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    void write_file(std::string_view rel, std::string_view bytes) {
        // The path is relative to the test's own root. Missing folders are created, an existing
        // file is overwritten, and binary mode keeps the bytes as given.
        const auto path = _root / std::string(rel);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Writes a table of shared/data and loads the tables again.
    void table(std::string_view name, std::string_view json) {
        write_file(std::string("shared/data/") + std::string(name), json);
        GameData::instance().load();
    }

    // The effects started so far, by name ("click", "ok", ...), oldest first.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : rec->plays()) {
            const auto slash = e.stream.rfind('/');
            const std::string file = e.stream.substr(slash == std::string::npos ? 0 : slash + 1);
            if (e.stream.find(Sound::SFX_DIR) == std::string::npos) continue;
            // Cuts at the last underscore: ".../click_1.ogg" becomes "click_1.ogg" and then
            // "click". Cutting there keeps an underscore inside a name. Streams from outside the
            // effects folder, such as music, were skipped above.
            out.push_back(file.substr(0, file.rfind('_')));
        }
        return out;
    }

    // The shown control with that text (as written or as translated), or nullptr.
    template <class T = Control>
    static T* find_text(std::string_view text, Node* root = nullptr) {
        // Passes over controls that have the text but another type, for instance a label that
        // reads the same as the wanted button.
        for (Control* c : UiTester::find_all_by_text(text, root))
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T = Control>
    static T* find_name(std::string_view name, Node* root = nullptr) {
        // Gives nullptr both when the name is absent and when the control found is not a T.
        return dynamic_cast<T*>(UiTester::find_by_name(name, root));
    }
    // The text of the toast on screen, or "" when there is none.
    static std::string toast_text() {
        Node* layer = SceneTree::instance().root()->find_child(UiKit::TOAST_NAME, false);
        // A toast waiting for deletion is still in the tree but already counts as gone.
        if (!layer || layer->is_queued_for_deletion()) return "";
        const auto texts = UiTester::texts(layer);
        return texts.empty() ? "" : texts.front();
    }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
    RecordingDevice* rec = nullptr;
    std::vector<std::string> log_lines;

  private:
    // Encoded once and kept, as each SetUp writes it three times.
    static const std::string& tone() {
        static const std::string bytes = OggMaker::tone(0.05);
        return bytes;
    }
    static inline int _count = 0;
    std::filesystem::path _root;
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
    Connection _lang_conn;
};
