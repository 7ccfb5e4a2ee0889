// The loading overlay's behaviour.
#include "screens/Loading.h"

Loading* Loading::ShowLoading(const std::string& nextScene) {
    (void)nextScene;
    return nullptr;
}
