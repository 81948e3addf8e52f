// The in-game library: which article opens first, the list and its search over visible and
// generated text, pressing an article, the sides, closing, and libraries that are empty or
// hostile.
#include "client/scenes/world/wiki_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scenes/world/wiki_sections.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/rich_text_view.h"
#include "tests/client/scenes/world/wiki_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class WikiPanelTest : public WikiFixture {
  protected:
    void SetUp() override {
        WikiFixture::SetUp();
        set(data().wiki, R"({"categories": [
            {"name": "Vazia", "articles": []},
            {"name": "Primeiros passos", "articles": [
                {"id": "comecando", "title": "Começando",
                 "body": ["Fale com o [color=#e0a93a]guia[/color].", "Depois saia."]},
                {"id": "cores", "title": "Cores", "body": ["A palavra color aparece aqui."]}]},
            {"name": "Ofícios", "articles": [
                {"id": "profissoes", "title": "Profissões", "body": ["Escolha."],
                 "auto": "professions"},
                {"id": "sem_titulo",
                 "body": ["[img=18]client/assets/ui/x.png[/img] Área segura"]}]}]})");
        set(data().vocations, R"([{"id": "mecanico", "name": "Mecânico",
            "perk": "Conserto mais barato."}])");
    }
    WikiPanel* open(std::string_view side = "", std::string_view article = "") {
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        panel = WikiPanel::open(screen, side, article);
        panel->closed.connect([this] { ++closed; });
        loop.frame();
        ui.update_layout();
        return panel;
    }
    void search(const std::string& text) {
        panel->search_field()->set_text(text);
        panel->search_field()->text_changed.emit(text);
    }
    std::string shown() const { return panel->text_view()->plain_text(); }

    static inline const Texts ALL{"Primeiros passos", "Começando",  "Cores",
                                  "Ofícios",          "Profissões", "sem_titulo"};
    Control* screen = nullptr;
    WikiPanel* panel = nullptr;
    int closed = 0;
};

TEST_F(WikiPanelTest, OpensAtTheGivenArticleElseAtTheFirstOne) {
    struct Case {
        const char* asked;
        const char* chosen;
    };
    // The empty first category is passed over.
    for (const Case c :
         {Case{"", "comecando"}, Case{"nada", "comecando"}, Case{"profissoes", "profissoes"}}) {
        SCOPED_TRACE(c.asked);
        open("", c.asked);
        EXPECT_EQ(panel->article_id(), c.chosen);
        EXPECT_EQ(panel->listed(), ALL);
        for (const char* title : {"Começando", "Profissões"})
            EXPECT_EQ(panel->list_button(title)->is_disabled(),
                      WikiPanel::title_of(*WikiPanel::find_article(c.chosen)) == title);
        panel->_close();
        loop.frame();
    }
    open("", "profissoes");
    // The title in gold at size 12, an empty line, the paragraphs, then the generated section.
    EXPECT_TRUE(panel->text_view()->text().starts_with(
        "[font_size=12][color=#e0a93a]Profissões[/color][/font_size]\n\nEscolha.\n\n[b][color="));
    EXPECT_TRUE(shown().starts_with("Profissões\n\nEscolha.\n\nMecânico — "));
    EXPECT_NE(shown().find("Vantagem: Conserto mais barato."), std::string::npos);
    const auto& title = panel->text_view()->spans().front();
    EXPECT_FLOAT_EQ(title.size, 12);
    EXPECT_EQ(title.color, UiKit::GOLD);
}

TEST_F(WikiPanelTest, TheSearchListsOnlyMatchingArticlesOfVisibleText) {
    open();
    struct Case {
        const char* query;
        Texts listed;
    };
    const Case cases[] = {
        // Only the generated section holds it.
        {"barato", {"Ofícios", "Profissões"}},
        // Tag names are no text: the colour tag of the first article is not found.
        {"color", {"Primeiros passos", "Cores"}},
        {"  CORES  ", {"Primeiros passos", "Cores"}},
        {"começ", {"Primeiros passos", "Começando"}},
        // Lower case keeps the accents; they are not folded away.
        {"ÁREA", {"Ofícios", "sem_titulo"}},
        {"area", {"Nada encontrado."}},
        // Nor is a picture's name.
        {"assets", {"Nada encontrado."}},
        {"sem_tit", {"Ofícios", "sem_titulo"}},
        {"", ALL},
        {"   ", ALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        search(c.query);
        EXPECT_EQ(panel->listed(), c.listed);
    }
    // The search never changes what is shown.
    EXPECT_EQ(panel->article_id(), "comecando");
    EXPECT_TRUE(shown().starts_with("Começando\n\nFale com o guia.\n\nDepois saia."));
}

TEST_F(WikiPanelTest, PressingAnArticleShowsItAndKeepsItsButtonDisabledAcrossSearches) {
    open();
    ASSERT_TRUE(UiTester::click(panel->list_button("Cores")));
    EXPECT_EQ(panel->article_id(), "cores");
    EXPECT_TRUE(shown().starts_with("Cores\n\nA palavra color"));
    EXPECT_TRUE(panel->list_button("Cores")->is_disabled());
    EXPECT_FALSE(panel->list_button("Começando")->is_disabled());
    search("barato");
    search("");
    EXPECT_TRUE(panel->list_button("Cores")->is_disabled());
    EXPECT_FALSE(panel->list_button("Começando")->is_disabled());
    // The title is the id when the article has none.
    ASSERT_TRUE(UiTester::click(panel->list_button("sem_titulo")));
    EXPECT_TRUE(shown().starts_with("sem_titulo\n\n Área segura"));
    // An id that names nothing empties the text and leaves the list.
    panel->_show("sumiu");
    EXPECT_EQ(panel->text_view()->text(), "");
    EXPECT_EQ(panel->listed(), ALL);
}

TEST_F(WikiPanelTest, EscapeAndTheCornerButtonCloseIt) {
    open();
    UiTester::press_key(Key::ESCAPE);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(panel->is_queued_for_deletion());
    UiTester::press_key(Key::ESCAPE);
    EXPECT_EQ(closed, 1);
    loop.frame();
    EXPECT_TRUE(screen->children().empty());

    // A screen opened over it, on a higher layer, takes the Escape first.
    closed = 0;
    open();
    struct Over : Control, ScreenPanel {};
    auto* over = SceneTree::instance().root()->add<Over>();
    UiTester::press_key(Key::ESCAPE);
    EXPECT_EQ(closed, 0);
    over->queue_free();
    UiTester::press_key(Key::ESCAPE);
    EXPECT_EQ(closed, 1);
    loop.frame();

    closed = 0;
    open();
    Button* corner = nullptr;
    for (const auto& c : panel->children())
        if (auto* b = dynamic_cast<Button*>(c.get()); b && b->tooltip_text() == "Fechar")
            corner = b;
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(UiTester::click(corner));
    EXPECT_EQ(closed, 1);
}

TEST_F(WikiPanelTest, TakesTheHalfItIsGiven) {
    struct Case {
        const char* side;
        float left, right;
    };
    for (const Case c : {Case{"", 0, 640}, Case{"left", 0, 318}, Case{"right", 322, 640}}) {
        SCOPED_TRACE(c.side);
        open(c.side);
        const Rect2 r = panel->screen_rect();
        EXPECT_FLOAT_EQ(r.position.x, c.left);
        EXPECT_FLOAT_EQ(r.position.x + r.size.x, c.right);
        EXPECT_FLOAT_EQ(r.size.y, 360);
        // The list column keeps its width; the text takes the rest.
        const Rect2 field = panel->search_field()->screen_rect();
        EXPECT_FLOAT_EQ(field.size.x, WikiPanel::LIST_W);
        EXPECT_GT(panel->text_view()->size().x, 60);
        panel->_close();
        loop.frame();
    }
}

TEST_F(WikiPanelTest, AnEmptyLibraryShowsNothingFound) {
    for (const char* library :
         {"{}", R"({"categories": [{"name": "Só"}]})", R"({"categories": "x"})"}) {
        SCOPED_TRACE(library);
        set(data().wiki, library);
        open();
        EXPECT_EQ(panel->article_id(), "");
        EXPECT_EQ(panel->listed(), Texts{"Nada encontrado."});
        EXPECT_EQ(panel->text_view()->text(), "");
        panel->_close();
        loop.frame();
    }
}

TEST_F(WikiPanelTest, AHostileLibraryIsShownBounded) {
    // More categories and articles than are listed, entries of the wrong kind, a title that is
    // no text, and one article of many long paragraphs with control characters.
    Json cats = Json::array();
    for (int c = 0; c < 40; ++c) {
        Json arts = Json::array({7, "x", nullptr});
        for (int a = 0; a < 140; ++a)
            arts.push_back({{"id", "a" + std::to_string(c) + "_" + std::to_string(a)},
                            {"title", Json::array()},
                            {"body", Json::array({1, "fim\x01\x7f"})}});
        cats.push_back({{"name", 5}, {"articles", arts}});
    }
    Json& long_body = cats[0]["articles"][3]["body"];
    for (int p = 0; p < 100; ++p)
        long_body.push_back(std::string(5000, '['));
    data().wiki = Json{{"categories", cats}};
    open();
    EXPECT_EQ(panel->article_id(), "a0_0");
    const Texts listed = panel->listed();
    EXPECT_EQ(listed.size(), WikiPanel::MAX_CATEGORIES * (1 + WikiPanel::MAX_ARTICLES - 3));
    EXPECT_LE(panel->text_view()->text().size(), WikiPanel::MAX_BODY_BYTES + 100);
    // A title that is not text shows the id; control characters do not reach the view.
    EXPECT_EQ(listed[1], "a0_0");
    const std::string body = WikiPanel::body_of(*WikiPanel::find_article("a0_0"));
    EXPECT_EQ(body.find('\x01'), std::string::npos);
    EXPECT_LE(body.size(), WikiPanel::MAX_BODY_BYTES);
    search("[[[");
    EXPECT_EQ(panel->listed(), (Texts{"", "a0_0"}));
}

}  // namespace
