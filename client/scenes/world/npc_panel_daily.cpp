// The daily-tasks block of the NPC conversation: the tasks open over the conversation, which
// stays where it is underneath.
#include "client/scenes/world/daily_panel.h"
#include "client/scenes/world/npc_panel.h"
#include "engine/ui/button.h"
#include "engine/ui/vbox_container.h"

void NpcPanel::_add_daily(VBoxContainer* body) {
    auto* b = static_cast<Button*>(body->add_child(UiKit::button("Tarefas do dia", 200)));
    b->set_name("daily");
    b->pressed.connect(this, [this] {
        if (!_closing) DailyPanel::open(parent(), _npc.id);
    });
}
