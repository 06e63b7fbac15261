/*
 * Builds a popup from a layout file and fills its labels and icons from a list of strings.
 * create() runs init(), which looks up the widgets, wires the ways to close and sets the
 * translated captions; setInfo() then overwrites those for which it has data. The widget pointers
 * are plain ones into the layout tree, so they hold as long as that tree stays a child of the
 * dialog. Call setInfo() on a dialog that create() has returned.
 */
#include "gallery/info/ImageInfoDialog.h"

#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "ui/dialogs/MessageDialog.h"

using namespace eng;

RefPtr<ImageInfoDialog> ImageInfoDialog::create() {
    auto dialog = RefPtr<ImageInfoDialog>::adopt(new ImageInfoDialog());
    return dialog->init() ? dialog : nullptr;
}

bool ImageInfoDialog::init() {
    setName("ImageInfoDialog");
    RefPtr<Node> root = loadCentredLayout(kLayoutFile);
    if (!root) return false;
    auto* panel = findNodeByName<ui::Widget>(root, "panel");
    auto* box = panel ? findNodeByName<ui::Widget>(panel, "panel_dialog") : nullptr;
    if (!box) return false;
    auto text = [box](const char* name) { return findNodeByName<ui::Text>(box, name); };
    auto image = [box](const char* name) { return findNodeByName<ui::ImageView>(box, name); };
    title_ = text("text_title");
    datumCaption_ = text("text_datum");
    datum_ = text("text_datum_text");
    resolutionCaption_ = text("text_resolution");
    resolution_ = text("text_resolution_text");
    filmIcon_ = image("image_film");
    fxIcon_ = image("image_fx");
    borderIcon_ = image("image_border");
    film_ = text("text_film");
    fx_ = text("text_fx");
    border_ = text("text_border");
    ok_ = text("text_button_ok");
    // setInfo() and showEffect() use these pointers without a test, so a single missing widget
    // fails the whole dialog here.
    for (Node* n : std::initializer_list<Node*>{title_, datumCaption_, datum_, resolutionCaption_, resolution_, filmIcon_,
                                               fxIcon_, borderIcon_, film_, fx_, border_, ok_})
        if (!n) return false;

    // Closing removes the dialog: each way keeps it alive until its handler has returned.
    auto close = [this] {
        RefPtr<ImageInfoDialog> keep(this);
        closeLayer();
    };
    makeTextButton(ok_, close);
    onTouchOutside(panel, box, close);
    Director::getInstance().getEventDispatcher().addKeyboardListener(
        [close](KeyCode key, bool released) {
            if (released && key == KeyCode::Back) close();
        },
        this);
    loadTexts();
    addChild(root);
    return true;
}

void ImageInfoDialog::loadTexts() {
    I18n& texts = I18n::getInstance();
    // The film, FX and border labels get general captions first; showEffect() later replaces them
    // with the effect's name, so this has to run before setInfo().
    const std::pair<const char*, ui::Text*> slots[] = {{"title", title_}, {"datum", datumCaption_},
                                                       {"resolution", resolutionCaption_}, {"film", film_},
                                                       {"fx", fx_}, {"border", border_}, {"ok", ok_}};
    for (const auto& [key, label] : slots)
        if (auto t = texts.getText(kTexts, key)) label->setString(*t);
}

void ImageInfoDialog::setInfo(std::vector<std::string>& info) {
    // Yields null past the end, so a short list is fine: with three strings, entry(3) to entry(5)
    // are null and the effects are skipped.
    auto entry = [&info](size_t i) -> const std::string* { return i < info.size() ? &info[i] : nullptr; };
    if (entry(0) && !entry(0)->empty()) datum_->setString(*entry(0));
    // Both numbers are needed for the one line: "1200" and "800" give "1200px x 800px", while a
    // list that ends after the width leaves the layout's text.
    if (entry(1) && !entry(1)->empty() && entry(2)) resolution_->setString(*entry(1) + "px x " + *entry(2) + "px");

    SqLiteManager& db = SqLiteManager::getInstance();
    if (entry(3) && !entry(3)->empty())
        if (Film film; db.getFilmByKey(film, *entry(3))) showEffect(film.filename, film.name, filmIcon_, film_);
    if (entry(4) && !entry(4)->empty())
        if (Fx fx; db.getFXByKey(fx, *entry(4))) showEffect(fx.filename, fx.name, fxIcon_, fx_);
    if (entry(5) && !entry(5)->empty())
        if (Border border; db.getBorderByKey(border, *entry(5)))
            showEffect(border.filename, border.name, borderIcon_, border_);
}

void ImageInfoDialog::showEffect(const std::string& iconFile, const std::string& name, ui::ImageView* image,
                                 ui::Text* caption) {
    // The layout gives the icon its size; a new picture must not resize it to the file's.
    const Size size = image->getContentSize();
    image->loadTexture(FileManager::getInstance().getIconPath() + iconFile);
    image->setContentSize(size);
    caption->setString(name);
}

void ImageInfoDialog::closeLayer() { removeFromParent(); }
