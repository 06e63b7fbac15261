#include "engine/text/I18n.h"

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/device/Device.h"
#include "engine/files/FileUtils.h"
#include "engine/files/Json.h"

namespace eng {

I18n& I18n::getInstance() {
    static I18n instance;
    return instance;
}

std::string I18n::pathFor(const std::string& name) {
    bool hasSuffix = name.size() >= 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    return "i18n/" + name + (hasSuffix ? "" : ".json");
}

const std::map<std::string, std::string>* I18n::chosen(const std::string& name) {
    std::string path = pathFor(name);
    auto it = files_.find(path);
    if (it == files_.end()) {
        std::string text = FileUtils::getInstance().getStringFromFile(path);
        // Only files that were there are remembered: a search path added later may bring one.
        if (text.empty()) return nullptr;
        File file;
        rapidjson::Document doc;
        std::string error;
        // A malformed file gives no text, as a missing one does, but leaves a trace.
        if (!parseJson(text, doc, &error)) log::error("texts " + path + ": " + error);
        if (doc.IsObject()) {
            file.isObject = true;
            for (auto& lang : doc.GetObject()) {
                Member member;
                if (lang.value.IsObject()) {
                    member.emplace();
                    for (auto& kv : lang.value.GetObject())
                        if (kv.value.IsString())
                            (*member)[std::string(kv.name.GetString(), kv.name.GetStringLength())] =
                                std::string(kv.value.GetString(), kv.value.GetStringLength());
                }
                // The first of repeated members wins, as a reader looking one up by name finds.
                file.languages.emplace(std::string(lang.name.GetString(), lang.name.GetStringLength()), std::move(member));
            }
        }
        it = files_.emplace(path, std::move(file)).first;
    }
    const File& file = it->second;
    if (!file.isObject) return nullptr;
    auto lang = file.languages.find(Device::getCurrentLanguageCode());
    if (lang == file.languages.end()) lang = file.languages.find("en");
    // A member that is there but not an object stops the search: there is no "en" fallback
    // for a broken language.
    if (lang == file.languages.end() || !lang->second) return nullptr;
    return &*lang->second;
}

std::optional<std::string> I18n::getText(const std::string& name, const std::string& key) {
    const auto* texts = chosen(name);
    if (!texts) return std::nullopt;
    auto it = texts->find(key);
    if (it == texts->end()) return std::nullopt;
    return it->second;
}

std::map<std::string, std::string> I18n::getTexts(const std::string& name) {
    const auto* texts = chosen(name);
    return texts ? *texts : std::map<std::string, std::string>{};
}

} // namespace eng
