/*
 * Keeps the host's notice texts in four languages in a table built at compile time and fills one
 * in on request. hostText takes the language from the device at the moment of the call and leaves
 * the rest to hostTextIn, which picks the row by language and the text by the enum's value, then
 * puts the detail in place of "{}".
 */
#include "host/linux/desktop/HostTexts.h"

#include <array>
#include <string_view>

#include "engine/device/Device.h"

namespace linuxhost {

namespace {

struct Texts {
    // Compared whole, so "en-GB" or "EN" matches no row and gets English.
    std::string_view language;
    // In the order of HostText.
    std::array<std::string_view, 7> texts;
};

// English stays first, since hostTextIn starts from row 0 as its fallback. A row with a text too
// few still compiles and ends in an empty one, so a new HostText needs its text in all four rows.
constexpr std::array<Texts, 4> kTexts{{
    {"en",
     {"Saved to {}", "The picture could not be exported: {}", "The picture's full-size file is missing",
      "This is not a picture of the gallery", "The picture was offered to other applications; its address is on the clipboard",
      "No application can open pictures; the picture's address is on the clipboard",
      "The picture could not be shared: {}. Its address is on the clipboard"}},
    {"de",
     {"Gespeichert unter {}", "Das Bild konnte nicht exportiert werden: {}", "Die Datei des Bildes in voller Größe fehlt",
      "Das ist kein Bild der Galerie",
      "Das Bild wurde anderen Anwendungen angeboten; seine Adresse ist in der Zwischenablage",
      "Keine Anwendung kann Bilder öffnen; die Adresse des Bildes ist in der Zwischenablage",
      "Das Bild konnte nicht geteilt werden: {}. Seine Adresse ist in der Zwischenablage"}},
    {"fr",
     {"Photo enregistrée dans {}", "La photo n'a pas pu être exportée : {}",
      "Le fichier de la photo en pleine taille est introuvable", "Ce n'est pas une photo de la galerie",
      "La photo a été proposée aux autres applications ; son adresse est dans le presse-papiers",
      "Aucune application ne peut ouvrir les images ; l'adresse de la photo est dans le presse-papiers",
      "La photo n'a pas pu être partagée : {}. Son adresse est dans le presse-papiers"}},
    {"es",
     {"Foto guardada en {}", "No se pudo exportar la foto: {}", "Falta el archivo de la foto a tamaño completo",
      "No es una foto de la galería", "La foto se ofreció a otras aplicaciones; su dirección está en el portapapeles",
      "Ninguna aplicación puede abrir imágenes; la dirección de la foto está en el portapapeles",
      "No se pudo compartir la foto: {}. Su dirección está en el portapapeles"}},
}};

} // namespace

std::string hostTextIn(const std::string& language, HostText text, const std::string& detail) {
    const Texts* chosen = &kTexts[0];
    for (const Texts& t : kTexts)
        if (t.language == language) chosen = &t;
    // The enum's value is the index, unchecked: ShareFailed is 6, the last of the 7.
    std::string out(chosen->texts[size_t(text)]);
    // The first "{}" is filled and the detail itself is not searched: "de", Exported and "~/a.jpg"
    // give "Gespeichert unter ~/a.jpg".
    if (size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, detail);
    return out;
}

std::string hostText(HostText text, const std::string& detail) {
    return hostTextIn(eng::Device::getCurrentLanguageCode(), text, detail);
}

} // namespace linuxhost
