// The NPC conversation: its title from the map's label, else the kind's title, else "NPC"; the
// greeting; the help button of the kinds that have a guide; and the request blocks, in the
// kind's order, each with its text and its signal, while unknown services add nothing.
#include "client/scenes/world/npc_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/house_guide.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

// Writes small tables of NPC kinds, missions, cities and guides, opens a conversation over a
// full-size parent control, and checks the result through node names, texts and signals. The open
// helper builds the NPC from a kind and a label and leaves the new conversation in the shared
// panel pointer, which the lookup helpers read, so it has to run before them. Tests that open
// several conversations close the current one and run a frame before the next, because they all
// share one parent.
class NpcPanelTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        table("npcs.json", R"({"kinds": {
            "banqueiro": {"title": "Banqueiro", "greeting": "Seu dinheiro está seguro.",
                          "actions": ["bank", "storage", "market", "auction", "voar"]},
            "todos": {"title": "Todos",
                      "actions": ["missions", {"id": "quests"}, "city", {"id": "profession"},
                                  "bank", "storage", "market", "auction"]},
            "ferreiro": {"title": "Ferreiro", "actions": ["missions"]},
            "medico": {"title": "Médica", "actions": []},
            "corretor": {"title": "Corretor", "actions": []},
            "sem_titulo": {"actions": []}}})");
        table("missions.json", R"({"npcs": {"ferreiro": {"kind": "craft"}}})");
        table("cities.json", R"({"cities": [{"id": "porto", "name": "Porto Velho"}]})");
        write_file("shared/data/guides.json",
                   R"({"hospital": {"pages": [{"title": "Hospital", "text": "..."}]}})");
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
        // The city id matches the one row in the cities table, and the empty vocation selects the
        // "Escolher" wording of the profession button.
        Account::instance().character = Json{{"city_id", "porto"}, {"vocation", ""}};
    }
    void TearDown() override {
        // The account is shared by the whole process, so the character set here must not reach the
        // next test.
        Account::reset();
        ScreenFixture::TearDown();
    }
    NpcPanel* open(std::string kind, std::string label = "Ana", bool has_label = true) {
        ZoneNpc npc;
        // The id is built before kind is moved from on the next line. The request signals carry
        // this id, for example "n_todos".
        npc.id = "n_" + kind;
        npc.kind = std::move(kind);
        npc.label = std::move(label);
        npc.has_label = has_label;
        panel = NpcPanel::open(screen, npc);
        loop.frame();
        return panel;
    }
    // The service buttons in the order shown, by node name.
    std::vector<std::string> services() const {
        std::vector<std::string> out;
        // A std::function, because the lambda has to call itself by name. A node is recorded
        // before its children are walked, so the names come out in tree order.
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                auto* b = dynamic_cast<Button*>(c.get());
                if (b && b->name() != "Close" && b->name() != "Help") out.push_back(b->name());
                walk(c.get());
            }
        };
        walk(panel);
        return out;
    }
    Button* service(std::string_view name) const {
        // Gives null both when no child has that name and when the child isn't a button.
        return dynamic_cast<Button*>(panel->find_child(name));
    }
    Control* screen = nullptr;
    NpcPanel* panel = nullptr;
};

TEST_F(NpcPanelTest, TheTitleIsTheLabelElseTheKindsTitleElseNpc) {
    struct Case {
        const char* kind;
        const char* label;
        bool has_label;
        const char* title;
    };
    // The second and third rows differ only in has_label: an empty label that is present is shown
    // as an empty title, while an absent one falls back to the kind's title.
    for (const Case& c : std::initializer_list<Case>{
             {"banqueiro", "Banqueiro Zé", true, "Banqueiro Zé"},
             {"banqueiro", "", true, ""},
             {"banqueiro", "", false, "Banqueiro"},
             {"sem_titulo", "", false, "NPC"},
             {"nao_existe", "", false, "NPC"},
         }) {
        SCOPED_TRACE(testing::Message() << c.kind << " '" << c.label << "'");
        open(c.kind, c.label, c.has_label);
        EXPECT_EQ(panel->title_text(), c.title);
        panel->_on_close();
        loop.frame();
    }
}

TEST_F(NpcPanelTest, TheGreetingIsQuotedAndDefaultsToDots) {
    open("banqueiro");
    auto* greeting = dynamic_cast<Label*>(panel->find_child("Greeting"));
    ASSERT_NE(greeting, nullptr);
    // The curly quotes come from the panel, as the table's text has none.
    EXPECT_EQ(greeting->text(), "“Seu dinheiro está seguro.”");
    panel->_on_close();
    loop.frame();
    open("medico");
    EXPECT_EQ(dynamic_cast<Label*>(panel->find_child("Greeting"))->text(), "“...”");
}

TEST_F(NpcPanelTest, OnlyKindsWithAGuideHaveHelpAndItOpensBesideThePanel) {
    for (const auto& [kind, has] : std::vector<std::pair<std::string, bool>>{
             {"medico", true}, {"corretor", true}, {"ferreiro", false}, {"banqueiro", false}}) {
        SCOPED_TRACE(kind);
        open(kind);
        auto* help = dynamic_cast<Button*>(panel->find_child("Help"));
        EXPECT_EQ(help != nullptr, has);
        if (help) {
            help->pressed.emit();
            // Into the panel's parent, so that it outlives the conversation.
            EXPECT_NE(dynamic_cast<HouseGuide*>(screen->find_child("HouseGuide", false)), nullptr);
            // Closing the panel doesn't remove the guide, so it is freed here. Left in place, the
            // guide from "medico" would satisfy the check for "corretor" even if its button did
            // nothing.
            screen->find_child("HouseGuide", false)->queue_free();
        }
        panel->_on_close();
        loop.frame();
    }
}

TEST_F(NpcPanelTest, EachRequestBlockHasItsTextAndAnnouncesItsScreen) {
    open("todos");
    EXPECT_EQ(services(), (std::vector<std::string>{"missions", "quests", "city", "profession",
                                                    "bank", "storage", "market", "auction"}));
    struct Case {
        const char* id;
        const char* text;
        // Points into the open panel, so the cases are valid only while that panel lives.
        Signal<std::string>* signal;
    };
    const std::vector<Case> cases{
        {"missions", "Missões (level 1 a 10)", &panel->missions_requested},
        {"quests", "Quadro de missões (contratos do dia)", &panel->quests_requested},
        {"profession", "Escolher minha profissão", &panel->profession_requested},
        {"bank", "Depositar e sacar dinheiro", &panel->bank_requested},
        {"storage", "Abrir o armazém (depósito de itens)", &panel->storage_requested},
        {"market", "Mercado: comprar, vender na hora ou colocar à venda", &panel->market_requested},
        {"auction", "Leilão: dar lances e leiloar itens", &panel->auction_requested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(service(c.id), nullptr);
        EXPECT_EQ(service(c.id)->text(), c.text);
        std::vector<std::string> got;
        // The connection ends with each pass and is destroyed before the vector its handler writes
        // to.
        ScopedConnection conn = c.signal->connect([&](std::string id) { got.push_back(id); });
        service(c.id)->pressed.emit();
        // The signal passes the NPC's id, not the service's.
        EXPECT_EQ(got, std::vector<std::string>{"n_todos"});
    }
    // The city request carries no id, so it is counted apart from the table of cases.
    int city = 0;
    ScopedConnection conn = panel->city_requested.connect([&] { ++city; });
    EXPECT_EQ(service("city")->text(), "Painel da cidade: obras, doações e ranking");
    service("city")->pressed.emit();
    EXPECT_EQ(city, 1);
    auto* city_text = dynamic_cast<Label*>(panel->find_child("CityText"));
    ASSERT_NE(city_text, nullptr);
    EXPECT_NE(city_text->text().find("Você é morador de Porto Velho."), std::string::npos);
}

TEST_F(NpcPanelTest, KindAndCharacterChooseTheWordingAndUnknownServicesAddNothing) {
    open("ferreiro");
    EXPECT_EQ(service("missions")->text(), "Missões de produção");
    panel->_on_close();
    loop.frame();

    // Set before opening, with a city missing from the table, which is shown as "?", and a
    // vocation, which turns "Escolher" into "Trocar".
    Account::instance().character = Json{{"city_id", "nowhere"}, {"vocation", "medico"}};
    open("todos");
    EXPECT_EQ(service("profession")->text(), "Trocar de profissão");
    EXPECT_NE(dynamic_cast<Label*>(panel->find_child("CityText"))->text().find("morador de ?."),
              std::string::npos);
    panel->_on_close();
    loop.frame();

    open("banqueiro");
    // Four of the five listed actions appear, as "voar" is skipped without leaving a button.
    EXPECT_EQ(services(), (std::vector<std::string>{"bank", "storage", "market", "auction"}));
}

TEST_F(NpcPanelTest, ClosingForgetsTheInstructorsLineAndAnnouncesItOnce) {
    open("banqueiro");
    // Set after opening, so finding it empty later shows that the close cleared it.
    Net::instance().tutorial_line = "Olá";
    int closed = 0;
    ScopedConnection conn = panel->closed.connect([&] { ++closed; });
    dynamic_cast<Button*>(panel->find_child("Close"))->pressed.emit();
    // A second close right after the button's, with no frame between them, must not announce
    // again.
    panel->_on_close();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Net::instance().tutorial_line.empty());
    // A request after the close changes nothing.
    std::vector<std::string> got;
    // Connected before the press, so an empty result means that the closed panel held the request
    // back.
    ScopedConnection b = panel->bank_requested.connect([&](std::string id) { got.push_back(id); });
    service("bank")->pressed.emit();
    EXPECT_TRUE(got.empty());
}

}  // namespace
