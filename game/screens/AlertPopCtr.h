// The alert popup: one message and an OK button, made on demand from "UI/AlertPopup" at the top
// level of the scene (over every screen), hidden once closed; each alert is a new copy.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/screens/ClosablePopup.h"

namespace engine {
class Graphic;
class Object;
class RectTransform;
class Text;
}  // namespace engine

class AlertPopCtr : public ClosablePopup {
public:
    engine::Ref<engine::Graphic> mask;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Text> text;  // shows the template's message unless one is given
    engine::Ref<engine::Object> block;

    // A new alert showing `info`, or the template's own message when `info` is empty. Null only
    // when the template cannot be made.
    static AlertPopCtr* CreateAlert(const std::string& info);

    // Asks a question ("UI/QuitPopup"): OK runs `onOK` as the popup starts closing; its close
    // button, Escape or a tap beside it only close.
    std::function<void()> onOK;
    static AlertPopCtr* CreateFrom(const std::string& templatePath, const std::string& info);

    void OnClickOK();

    void start() override;

protected:
    void OnClose() override;
    void OnConfirm() override { OnClickOK(); }
};
