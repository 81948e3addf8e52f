#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "client/core/records/record_view.h"
#include "client/core/records/worn_item.h"
#include "client/core/records/attribute_set.h"
#include "client/core/records/skill_progress.h"

// The own character's profile (my_profile of Net): what it wears, its abilities, attributes,
// skills, buffs and combat summary.
class ProfileRecord : public RecordView {
  public:
    using RecordView::RecordView;

    // The weapon in the hand (a view over null: bare hands).
    WornItem weapon() const { return WornItem(_raw("weapon")); }
    // Worn armour pieces (WornItem, each with its "slot").
    const Json& armor() const { return _list("armor"); }
    WornItem light() const { return WornItem(_raw("light")); }
    WornItem tool() const { return WornItem(_raw("tool")); }
    // Bag slots: the bag's title reads 20, every other reader 0.
    int64_t bag_slots(int64_t def = 0) const { return _int("bag_slots", def); }
    // AbilityEntry records, in server order.
    const Json& abilities() const { return _list("abilities"); }
    int64_t ability_points() const { return _int("ability_points", 0); }
    // Unspent attribute points.
    int64_t free_points() const { return _int("free", 0); }
    AttributeSet attrs() const { return AttributeSet(_dict("attrs")); }
    AttributeSet base() const { return AttributeSet(_dict("base")); }
    AttributeSet title_bonus() const { return AttributeSet(_dict("title_bonus")); }
    // Combat skills and production skills, skill id -> SkillProgress.
    const Json& skills() const { return _dict("skills"); }
    const Json& trade() const { return _dict("trade"); }
    SkillProgress skill(std::string_view id) const { return SkillProgress(jobj(skills(), id)); }
    SkillProgress trade_skill(std::string_view id) const {
        return SkillProgress(jobj(trade(), id));
    }
    // BuffEntry records.
    const Json& buffs() const { return _list("buffs"); }
    // CityBonusEntry records.
    const Json& city_bonus() const { return _list("city_bonus"); }
    // The combat summary.
    int64_t atk() const { return jint(_dict("summary"), "atk", 0); }
    int64_t atk_max() const { return jint(_dict("summary"), "atk_max", atk()); }
    int64_t hit_pct() const { return jint(_dict("summary"), "hit_pct", 100); }
    // Milliseconds between blows.
    int64_t attack_ms() const { return jint(_dict("summary"), "attack_ms", 1000); }
    int64_t attack_range() const { return jint(_dict("summary"), "range", 1); }
    int64_t def() const { return jint(_dict("summary"), "def", 0); }
    // Damage reduction against gunfire.
    int64_t fire_red_pct() const { return jint(_dict("summary"), "fire_red_pct", 0); }
    int64_t move_pct() const { return jint(_dict("summary"), "move_pct", 0); }
    // The active training book.
    bool has_book() const { return _raw("book").is_object(); }
    std::string book_skill() const { return jstr(_dict("book"), "skill"); }
    int64_t book_left_s() const { return jint(_dict("book"), "left_s", 0); }
    // The tool item fitted at a production station; "" when none.
    std::string station_tool(std::string_view station_id) const {
        return jstr(jobj(_dict("station_tools"), station_id), "item_id");
    }
    // Price to repair everything worn; 0 when nothing needs repair.
    int64_t repair_all_coins() const { return _int("repair_all_coins", 0); }
    // The divine blessing is active.
    bool divine() const { return _one("divine"); }
};
