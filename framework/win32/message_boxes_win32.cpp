/*
 * Message boxes through the system's MessageBoxA: Show turns the request's owner window into its
 * HWND and returns the button code the system gives back.
 */
#include "framework/cwnd.h"
#include "framework/message_boxes.h"
#include "framework/win32_bridge.h"

namespace {

class SystemMessageBoxes final : public MessageBoxes {
public:
    int Show(const MessageBoxRequest& request) override
    {
        // With no owner, the box is shown unowned.
        HWND owner = request.owner ? HwndOf(*request.owner) : nullptr;
        return ::MessageBoxA(owner, request.text, request.caption, request.style);
    }
};

} // namespace

std::unique_ptr<MessageBoxes> MakeToolkitMessageBoxes() { return std::make_unique<SystemMessageBoxes>(); }
