#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.h"
#include "engine/ui/vbox_container.h"

class Button;
class Label;
class ScrollArea;

// The paged guide inside the profession screen: what a vocation's life looks like, one page at
// a time (story and station, abilities, gathering, production, skills, death, the city). The
// order, titles and running texts come from the profession guide file; the rest of each page
// is generated from the shared tables, so the numbers shown are the ones the game uses. It
// builds itself when first shown and keeps its page across vocation changes. Main thread only.
class ProfessionGuide : public VBoxContainer {
  public:
    static constexpr std::string_view FILE_PATH = "shared/data/profession_guide.json";
    static constexpr int64_t DEFAULT_CORPSE_MINUTES = 30;

    // The guide file as an object; empty when it is missing or not a JSON object.
    static Json read_file();
    // The number to the nearest tenth, without a trailing ".0".
    static std::string tenth(double value);
    // Fills every "{key}" whose key names a number of the record, or a list that starts with
    // one, with that number; any other braces stay as written.
    static std::string fill_values(std::string_view text, const Json& record);
    // Node kinds of the gathering table, in table order: the names gathered by hand (a "tool"
    // missing, empty or null) and, per tool in order of first use, the names that need it.
    struct Gathering {
        std::vector<std::string> by_hand;
        std::vector<std::pair<std::string, std::vector<std::string>>> by_tool;
    };
    static Gathering gathering(const Json& node_kinds);
    // The experience lost on death in each danger band at that level, in band order (green,
    // yellow, red, dead land), each filled into its text of `texts`.
    static std::vector<std::string> death_lines(const Json& texts, int64_t level);
    // The price of the divine blessing (the final divine one of the NPC table), else 0.
    static int64_t divine_price();

    ProfessionGuide();

    // The guide file's content as its owner read it already (taken when the guide is built);
    // without it the guide reads the file itself. Anything but an object counts as empty.
    void use_file(Json file);
    void set_vocation(const std::string& vocation_id);
    void show_page(int64_t n);

    const std::string& vocation() const { return _vocation; }
    int64_t page() const { return _page; }
    bool built() const { return _built; }
    Label* title_label() const { return _title; }
    Label* counter_label() const { return _counter; }
    VBoxContainer* body() const { return _body; }
    Button* back_button() const { return _back; }
    Button* next_button() const { return _next; }

  protected:
    void enter_tree() override;

  private:
    void _build();
    void _historia();
    void _habilidades();
    void _coleta();
    void _producao();
    void _skills();
    void _morte();
    void _cidade();

    const Json& _entry() const;
    std::string _station_name() const;
    std::string _workplace() const;
    std::string _text(std::string_view key) const;

    Json _file = Json::object();
    bool _file_given = false;
    std::string _vocation;
    int64_t _page = 0;
    bool _built = false;
    Label* _title = nullptr;
    Label* _counter = nullptr;
    ScrollArea* _scroll = nullptr;
    VBoxContainer* _body = nullptr;
    Button* _back = nullptr;
    Button* _next = nullptr;
};
