// The alert popup's behaviour.
#include "screens/AlertPopCtr.h"

AlertPopCtr* AlertPopCtr::CreateAlert(const std::string& info) {
    (void)info;
    return nullptr;
}
