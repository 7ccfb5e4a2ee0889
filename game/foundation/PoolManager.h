// Keeps inactive copies of objects that come and go all the time (cards, battle smoke) so a match
// reuses them instead of creating them. Objects are filed by name: a copy carries exactly its
// template's name, and a returned object goes to the list of the name it carries.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"

class PoolManager : public engine::Component {
public:
    static PoolManager* Instance;

    // Adds `size` copies to the list of the template's name, unless it already holds `size` or more.
    void Init(const engine::Template& tmpl, int size);
    // The longest-waiting copy, made active; still a child of the pool until the caller places it.
    // Refills an empty list 5 copies at a time. Null (with an error line) for an empty template.
    engine::Transform* Get(const engine::Template& tmpl);
    // Files the object under its current name, inactive, under the pool; twice files it once.
    void BackToPool(engine::Transform* tran);

    size_t WaitingCount(const std::string& name) const;

    void awake() override;
    void onDestroy() override;

private:
    std::map<std::string, std::deque<engine::Ref<engine::Object>>, std::less<>> _pool;
};
