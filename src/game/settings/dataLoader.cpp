/*
 * Reads the stored graphics index and launch mark on the first frame and hands a quality index to
 * the GraphicControl, whose object is found by name. A launch without a mark uses
 * kFirstLaunchGraphics instead of the stored index and then sets the mark.
 */
#include "game/settings/dataLoader.h"

#include "game/settings/GraphicControl.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace game {

using platform::Prefs;

SL_DESCRIBE(dataLoader,
            SL_FIELDS(SceneIndex, GraphicIndex, alreadyPlayed) SL_OPS(gameExit, LoadContinue))

namespace {

GraphicControl* graphicControl() {
    platform::GameObject* go = platform::findByName("GraphicControl");
    return go ? go->getComponent<GraphicControl>() : nullptr;
}

}  // namespace

void dataLoader::onFirstFrame() {
    GraphicIndex = Prefs::getInt("GraphicIndex", 0);
    alreadyPlayed = Prefs::getInt("adplayed", 0);
    GraphicControl* control = graphicControl();
    // Any value other than 0 counts as launched before, so the 3 written by a first launch leads
    // the next one here.
    if (alreadyPlayed != 0) {
        platform::logInfo("Already Played");
        if (control) control->LoadGraphics(GraphicIndex);
    } else {
        if (control) control->LoadGraphics(kFirstLaunchGraphics);
        Prefs::setInt("adplayed", kLaunchedMark);
    }
}

void dataLoader::gameExit() {
    platform::Application::quit();
}

void dataLoader::LoadContinue() {}

}  // namespace game
