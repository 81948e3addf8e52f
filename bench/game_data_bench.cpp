// Start-up cost of the data tables: the full load of every table plus the language overlay,
// for the sample world and for the same world with every table scaled up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "veldrun/build_settings.h"

namespace fs = std::filesystem;

namespace {

// Renames every "id" (and "name") inside a copy so that the copies are new entries.
void suffix_ids(Json& v, const std::string& tag) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if ((it.key() == "id" || it.key() == "name") && it.value().is_string()) {
                it.value() = it.value().get<std::string>() + tag;
            } else {
                suffix_ids(it.value(), tag);
            }
        }
    } else if (v.is_array()) {
        for (Json& e : v)
            suffix_ids(e, tag);
    }
}

// k copies of every entry of a list or a keyed table; copy 0 is the original.
Json scale_collection(const Json& c, int k, bool keyed_values_are_entries = true) {
    if (c.is_array()) {
        Json out = Json::array();
        for (int i = 0; i < k; ++i) {
            for (Json e : c) {
                if (i > 0) suffix_ids(e, "_" + std::to_string(i));
                out.push_back(std::move(e));
            }
        }
        return out;
    }
    if (c.is_object()) {
        Json out = Json::object();
        for (int i = 0; i < k; ++i) {
            for (auto it = c.begin(); it != c.end(); ++it) {
                Json e = it.value();
                std::string key = it.key();
                if (i > 0) {
                    key += "_" + std::to_string(i);
                    if (keyed_values_are_entries) suffix_ids(e, "_" + std::to_string(i));
                }
                out[key] = std::move(e);
            }
        }
        return out;
    }
    return c;
}

// The language file's sections follow the tables: their keys are entry ids.
Json scale_language(const Json& lang, int k) {
    Json out = lang;
    Json texts = Json::object();
    for (int i = 0; i < k; ++i) {
        for (auto it = lang["texts"].begin(); it != lang["texts"].end(); ++it) {
            std::string tag = i ? " " + std::to_string(i) : "";
            texts[it.key() + tag] = it.value().get<std::string>() + tag;
        }
    }
    out["texts"] = texts;
    Json rules = Json::array();
    for (int i = 0; i < k; ++i) {
        for (const Json& r : lang["server"]) {
            std::string tag = i ? " " + std::to_string(i) : "";
            rules.push_back(
                Json::array({r[0].get<std::string>() + tag, r[1].get<std::string>() + tag}));
        }
    }
    out["server"] = rules;
    for (auto it = out["data"].begin(); it != out["data"].end(); ++it) {
        if (it.key() == "wiki" || it.key() == "item_texts") continue;
        Json scaled = Json::object();
        for (int i = 0; i < k; ++i) {
            std::string tag = i ? "_" + std::to_string(i) : "";
            for (auto e = it.value().begin(); e != it.value().end(); ++e) {
                Json v = e.value();
                if (i > 0 && v.is_string()) v = v.get<std::string>() + tag;
                if (i > 0 && v.is_object() && v.contains("name"))
                    v["name"] = as_str(v["name"]) + tag;
                scaled[e.key() + tag] = std::move(v);
            }
        }
        it.value() = std::move(scaled);
    }
    return out;
}

// A data root holding the sample tables with every table scaled to k times its entries.
fs::path scaled_root(int k) {
    static std::map<int, fs::path> roots;
    static struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            for (auto& [_, p] : roots)
                fs::remove_all(p, ec);
        }
    } cleanup;
    if (auto it = roots.find(k); it != roots.end()) return it->second;
    fs::path root = fs::temp_directory_path() /
                    ("veldrun-bench-" + std::to_string(::getpid()) + "-" + std::to_string(k));
    fs::create_directories(root / "shared" / "data");
    for (const auto& f : fs::directory_iterator(fs::path(VELDRUN_SOURCE_DIR) / "shared" / "data")) {
        if (f.path().extension() != ".json") continue;
        Json doc = *JsonIo::parse_object(*Vfs::read_file(f.path()));
        const std::string name = f.path().filename().string();
        if (name == "lang_en.json") {
            doc = scale_language(doc, k);
        } else if (name == "protocol.json") {
            // Op codes are one fixed set; the rest of the table scales.
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it.key() != "opcodes") it.value() = scale_collection(it.value(), k, false);
            }
        } else if (name == "story.json") {
            doc["acts"] = scale_collection(doc["acts"], k);
            doc["item_texts"] = scale_collection(doc["item_texts"], k, false);
        } else {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                it.value() = scale_collection(it.value(), k);
            }
        }
        std::ofstream(root / "shared" / "data" / name) << JsonIo::dump_pretty(doc);
    }
    roots[k] = root;
    return root;
}

void load_all(benchmark::State& state, const fs::path& root) {
    const fs::path old_root = Vfs::instance().data_root();
    Vfs::instance().set_data_root(root);
    Log::set_level(Log::Level::NONE);
    Lang::instance().set_locale_source([] { return std::string("en_US"); });
    for (auto _ : state) {
        GameData::instance().load();
        Lang::instance().start();  // English: the overlay runs over every table
        benchmark::DoNotOptimize(GameData::instance().items.size());
    }
    state.counters["items"] = double(GameData::instance().items.size());
    state.counters["story_steps"] = double(GameData::instance().story_step_count());
    Lang::instance().reset();
    GameData::instance().reset();
    Vfs::instance().set_data_root(old_root);
}

void BM_LoadSampleTablesAndEnglish(benchmark::State& state) {
    load_all(state, VELDRUN_SOURCE_DIR);
}
BENCHMARK(BM_LoadSampleTablesAndEnglish)->Unit(benchmark::kMillisecond);

void BM_LoadScaledTablesAndEnglish(benchmark::State& state) {
    load_all(state, scaled_root(int(state.range(0))));
}
BENCHMARK(BM_LoadScaledTablesAndEnglish)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// One server text through the rules, with the name map of the world scaled k times.
void BM_ServerText(benchmark::State& state) {
    const fs::path old_root = Vfs::instance().data_root();
    Vfs::instance().set_data_root(scaled_root(int(state.range(0))));
    Lang::instance().set_locale_source([] { return std::string("en_US"); });
    GameData::instance().load();
    Lang::instance().start();
    const std::string typical = "Você ganhou 3 Pedra Lascada de Bandido";
    // The worst kind: a maximal text caught whole by a gap, then searched for every name.
    const std::string hostile =
        "Você recebeu " + std::string(Lang::MAX_SERVER_TEXT - 15, 'P') + ".";
    const std::string& text = state.range(1) ? hostile : typical;
    for (auto _ : state)
        benchmark::DoNotOptimize(Lang::instance().server(text));
    Lang::instance().reset();
    GameData::instance().reset();
    Vfs::instance().set_data_root(old_root);
}
BENCHMARK(BM_ServerText)
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({1, 1})
    ->Args({20, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
