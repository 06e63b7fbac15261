/*
 * Sends numbers and texts as the user data of custom events and compares what the listeners read
 * back, then checks that two deletion events stay apart. Each test has its own dispatcher, and the
 * listeners have run by the time dispatch returns, so results are checked straight after it.
 */
#include "app/events/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/EventDispatcher.h"

// The payload conventions through the engine's own dispatcher, the way screens use them.

TEST(EventPayloads, SignedNumbersTravelInTheWordItself) {
    eng::EventDispatcher dispatcher;
    intptr_t received = 0;
    dispatcher.addCustomEventListenerWithFixedPriority(
        events::kEditlayerBrightnessEvent, [&](eng::EventCustom* e) { received = events::payloadNumber(e->getUserData()); }, 1);
    // -50 shows that the sign survives the pointer. The 0 comes second, so a missed call would
    // leave -50 in received and fail.
    for (intptr_t value : {intptr_t(-50), intptr_t(0), intptr_t(50)}) {
        dispatcher.dispatchCustomEvent(events::kEditlayerBrightnessEvent, events::numberPayload(value));
        EXPECT_EQ(received, value);
    }
}

TEST(EventPayloads, TextIsTheSendersBufferAndReceiversKeepACopy) {
    eng::EventDispatcher dispatcher;
    const void* seenPointer = nullptr;
    std::string kept;
    dispatcher.addCustomEventListenerWithFixedPriority(
        events::kEditlayerFilmSelectedEvent,
        [&](eng::EventCustom* e) {
            seenPointer = e->getUserData();
            // Assigning to a std::string makes the copy that outlives the sender; seenPointer is
            // only compared, not read through.
            kept = events::payloadText(e->getUserData());
        },
        1);
    auto key = std::make_unique<std::string>("neutral");
    dispatcher.dispatchCustomEvent(events::kEditlayerFilmSelectedEvent, events::textPayload(*key));
    EXPECT_EQ(seenPointer, key->c_str()); // no copy on the way
    key.reset();                          // the sender's text is gone after dispatch
    EXPECT_EQ(kept, "neutral");
    EXPECT_EQ(events::payloadText(events::kNoPayload), "");
}

TEST(EventNames, PictureAndPresetDeletionAreDifferentEvents) {
    eng::EventDispatcher dispatcher;
    int pictures = 0, presets = 0;
    dispatcher.addCustomEventListenerWithFixedPriority(events::kImageDeleteDialogEvent, [&](eng::EventCustom*) { ++pictures; }, 1);
    dispatcher.addCustomEventListenerWithFixedPriority(events::kDeleteDialogOkEvent, [&](eng::EventCustom*) { ++presets; }, 1);
    // The literal, with its double underscore, pins the text behind kImageDeleteDialogEvent;
    // dispatching the constant would not notice a changed name.
    dispatcher.dispatchCustomEvent("delete_dialog__event");
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(presets, 0);
}
