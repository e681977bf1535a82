/*
 * Builds the tariff dialog around one shared Editor, which holds the form and plain pointers to
 * the widgets that depend on it. The number fields and the mode and rounding chips change the form
 * and then call refresh, which shows or hides rows and works out the price preview again. Saving
 * turns the form's texts into numbers for the store; removal asks first. Both go through the
 * controller's run, whose result is an error text or nothing. The field and chip handlers hold
 * only a bare pointer to the Editor, while the button handlers and the closing callback share its
 * ownership.
 */
#include "features/hall/tariff_editor.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/chip_choice.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/number_field.h"
#include "features/common/text_format.h"
#include "features/hall/editor_buttons.h"
#include "features/hall/tariff_form.h"
#include "ui/glass/tinted_box.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The preview's text: its title, the lines of the durations and, when the
// tariff has controller rates, a caption and a line per controller count.
class PreviewLines : public QWidget
{
public:
    // The height is fixed to sizeHint, so a change in it needs updateGeometry to reach the layout.
    PreviewLines() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

    void set(const TariffForm::Preview &preview)
    {
        QStringList lines;
        lines << QStringLiteral("پیشنمایش قیمت");
        lines << preview.durations;
        if (!preview.controllers.isEmpty())
            lines << QStringLiteral("یک ساعت بازی:") << preview.controllers;
        // refresh calls this on each edit, so unchanged text ends here without a repaint.
        if (lines == m_lines)
            return;
        // True when lines were dropped as well: either way the height changes and the layout must
        // ask sizeHint again.
        const bool grew = lines.size() != m_lines.size();
        m_lines = lines;
        setProperty("lines", lines);
        m_captions = preview.controllers.isEmpty() ? 1 : 2;
        if (grew)
            updateGeometry();
        update();
    }
    const QStringList &lines() const { return m_lines; }

    QSize sizeHint() const override { return QSize(300, int(std::ceil(height(m_lines.size())))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        KitText::Options opt;
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        qreal y = 0;
        // The title, five durations, then the controllers' caption.
        const qsizetype captionAt = m_captions == 2 ? 6 : -1;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            // Index 6 relies on preview.durations holding five lines, at 1 to 5 after the title.
            // With another count the wrong line would be drawn as the caption.
            const bool caption = i == 0 || i == captionAt;
            const AppTextStyle style = caption ? titleStyle() : lineStyle();
            if (caption && i > 0)
                y += 6;
            KitText::paint(p, QRectF(0, y, width(), style.lineHeight()), m_lines[i], style,
                           caption ? pal->accent : pal->text, opt);
            y += style.lineHeight();
        }
    }

private:
    static AppTextStyle titleStyle() { return TextRole::body().withWeight(800).withHeight(1.6); }
    static AppTextStyle lineStyle() { return TextRole::body().withWeight(600).withHeight(1.6); }
    qreal height(qsizetype lines) const
    {
        // Has to match what paintEvent adds up, or the last line could be cut off. Ten lines with
        // two captions make two title heights, eight line heights and one gap of 6.
        const qreal captions = m_captions;
        return captions * titleStyle().lineHeight() + qreal(lines - captions) * lineStyle().lineHeight() +
               (captions - 1) * 6;
    }

    QStringList m_lines;
    int m_captions = 1;
};

// The editor's parts that follow the form.
struct Editor
{
    TariffForm form;
    QWidget *rateRow = nullptr;
    QWidget *packageRows = nullptr;
    QWidget *roundRows = nullptr;
    QWidget *controllerRows = nullptr;
    QWidget *previewBox = nullptr;
    PreviewLines *preview = nullptr;

    explicit Editor(const std::optional<Tariff> &tariff) : form(tariff) {}

    // What a rebuild of the body changes: the mode's fields and the preview.
    void refresh()
    {
        // Per-minute shows the rate and the controller prices, hourly adds the rounding, and
        // package shows its own fields instead. Hiding a row leaves its values in the form, so
        // switching back loses nothing.
        const bool package = form.mode == TariffMode::package;
        rateRow->setVisible(!package);
        packageRows->setVisible(package);
        roundRows->setVisible(form.mode == TariffMode::hourly);
        controllerRows->setVisible(!package);
        // Without a preview tariff the box is hidden and its lines stay as they were, unseen,
        // until there is one again.
        const std::optional<Tariff> t = form.previewTariff();
        previewBox->setVisible(t.has_value());
        if (t)
            preview->set(TariffForm::previewOf(*t));
    }
};

NumberField *numberField(const QString &label, TextController *text, const QString &unit, Editor *editor,
                         const QString &hint = QString())
{
    auto *field = new NumberField(label, text, unit, hint);
    // The handler takes no value, because refresh reads the form again. It holds a bare pointer,
    // so the Editor must live as long as the field can report changes.
    field->setOnChanged([editor] { editor->refresh(); });
    return field;
}

void save(AppDialog *dialog, FloorController &floor, const TariffForm &form)
{
    StoreTariffFields fields;
    fields.controllerRates = form.readCtrl();
    if (form.tariff)
        fields.id = form.tariff->id;
    // These are read in every mode, so values typed into fields that are now hidden are passed on
    // too.
    fields.minimumMinutes = readIntField(form.minimumMinutes);
    fields.packageMinutes = readIntField(form.packageMinutes);
    fields.packagePrice = readIntField(form.packagePrice);
    // Rounding counts only for hourly: with 15 in the form and the mode switched to package, 0 is
    // saved while the form still holds 15.
    const qint64 round = form.mode == TariffMode::hourly ? form.roundMinutes : 0;
    const std::optional<QString> error = floor.run([&] {
        floor.store().saveTariff(form.name.text(), form.mode, readIntField(form.rate), round, fields);
    });
    if (error)
        Toast::show(dialog, *error, ToastKind::error);
    else
        dialog->pop(true);
}

void remove(AppDialog *dialog, FloorController &floor, const Tariff &tariff, QPointer<QWidget> page)
{
    // Both the editor and the page can go away while the question is open, so each is held by a
    // guarded pointer and checked in the callback. The id is copied so that the tariff reference
    // is not needed then.
    QPointer<AppDialog> guard(dialog);
    showConfirmDialog(dialog, QStringLiteral("حذف تعرفهٔ «") + tariff.name + QStringLiteral("»؟"),
                      QStringLiteral("نشستهای ثبتشده با این تعرفه در تاریخچه میمانند. گروههایی که از آن استفاده "
                                     "میکردند بدون تعرفه میشوند."),
                      QStringLiteral("حذف"), [guard, &floor, id = tariff.id, page](bool ok) {
                          if (!ok || !guard || guard->isClosing())
                              return;
                          // The dialog closes even when archiving fails, so the outcome is shown
                          // on the page it was opened from, if that still exists.
                          const std::optional<QString> error = floor.run([&] { floor.store().archiveTariff(id); });
                          if (page)
                              toast(page, error);
                          guard->pop(true);
                      }, true);
}

QWidget *body(AppDialog *dialog, FloorController &floor, const std::shared_ptr<Editor> &editor,
              QPointer<QWidget> page)
{
    // A reference into the shared Editor: the fields below get pointers to its text controllers,
    // so a copy here would leave them bound to the wrong form.
    TariffForm &form = editor->form;
    Editor *e = editor.get();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(fieldLabel(QStringLiteral("نام تعرفه")));
    auto *name = editorField(&form.name, QStringLiteral("مثلاً کامپیوتر — ساعتی"));
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("روش محاسبه")));
    auto *modes = new ChipChoice([e](ChipChoice::Key key) {
        // Each mode chip is added with a value, so the key can be dereferenced without a check.
        e->form.mode = TariffMode(*key);
        e->refresh();
    });
    modes->setObjectName(QStringLiteral("modes"));
    for (const TariffMode mode : {TariffMode::perMinute, TariffMode::hourly, TariffMode::package})
        modes->addChoice(label(mode), qint64(mode));
    modes->setChosen(qint64(form.mode));
    column->addWidget(modes);
    column->addSpacing(14);

    e->rateRow = numberField(QStringLiteral("قیمت هر ساعت"), &form.rate, QStringLiteral("تومان"), e);
    e->rateRow->setObjectName(QStringLiteral("rate"));
    column->addWidget(e->rateRow);

    e->packageRows = new QWidget;
    auto *package = new QVBoxLayout(e->packageRows);
    package->setContentsMargins(0, 0, 0, 0);
    package->setSpacing(12);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    auto *minutes = numberField(QStringLiteral("مدت بسته"), &form.packageMinutes, QStringLiteral("دقیقه"), e);
    minutes->setObjectName(QStringLiteral("packageMinutes"));
    auto *price = numberField(QStringLiteral("قیمت بسته"), &form.packagePrice, QStringLiteral("تومان"), e);
    price->setObjectName(QStringLiteral("packagePrice"));
    pair->addWidget(minutes, 1);
    pair->addWidget(price, 1);
    package->addLayout(pair);
    // Edits the same form.rate as the hourly price above, so a rate typed in one mode carries over
    // to the other, where it prices the extra minutes.
    auto *extra = numberField(QStringLiteral("نرخ ساعتی برای دقیقههای اضافه"), &form.rate, QStringLiteral("تومان"), e,
                              QStringLiteral("اختیاری"));
    extra->setObjectName(QStringLiteral("extraRate"));
    package->addWidget(extra);
    column->addWidget(e->packageRows);

    e->roundRows = new QWidget;
    auto *round = new QVBoxLayout(e->roundRows);
    // The gap above belongs to the row itself, so it disappears together with the row when the
    // mode hides it.
    round->setContentsMargins(0, 14, 0, 0);
    round->setSpacing(0);
    round->addWidget(fieldLabel(QStringLiteral("گرد کردن زمان به بالا")));
    auto *rounds = new ChipChoice([e](ChipChoice::Key key) {
        e->form.roundMinutes = *key;
        e->refresh();
    });
    rounds->setObjectName(QStringLiteral("rounds"));
    for (const qint64 m : TariffForm::roundChoices)
        rounds->addChoice(m == 0 ? QStringLiteral("بدون گرد") : faDigits(m) + QStringLiteral(" دقیقه"), m);
    rounds->setChosen(form.roundMinutes);
    round->addWidget(rounds);
    column->addWidget(e->roundRows);

    e->controllerRows = new QWidget;
    auto *controllers = new QVBoxLayout(e->controllerRows);
    controllers->setContentsMargins(0, 14, 0, 0);
    controllers->setSpacing(0);
    controllers->addWidget(fieldLabel(QStringLiteral("قیمت بر اساس تعداد دسته (اختیاری؛ مخصوص کنسول)")));
    auto *note = new TextView(QStringLiteral("قیمت بالا برای یک دسته است. اگر برای ۲ یا ۳ یا ۴ دسته قیمت دیگری "
                                             "میخواهی اینجا بنویس؛ خالی بگذاری با همان قیمت یک دسته (یا نزدیکترین "
                                             "تعداد کمتر) حساب میشود."),
                              TextRole::caption().withHeight(1.8), &LauncherPalette::textMuted);
    note->setWrap(true);
    controllers->addWidget(note);
    controllers->addSpacing(8);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(10);
    // Counts and prices are parallel arrays: entry i of both is one controller count. The object
    // name carries the count, not i.
    for (std::size_t i = 0; i < TariffForm::controllerCounts.size(); ++i) {
        const int n = TariffForm::controllerCounts[i];
        auto *field = numberField(faDigits(n) + QStringLiteral(" دسته"), &form.controllerPrices[i],
                                  QStringLiteral("تومان"), e);
        field->setObjectName(QStringLiteral("controllers%1").arg(n));
        prices->addWidget(field, 1);
    }
    controllers->addLayout(prices);
    column->addWidget(e->controllerRows);
    column->addSpacing(14);

    auto *minimum = numberField(QStringLiteral("حداقل مدت قابل حساب"), &form.minimumMinutes, QStringLiteral("دقیقه"),
                                e, QStringLiteral("اختیاری"));
    minimum->setObjectName(QStringLiteral("minimum"));
    column->addWidget(minimum);

    auto *box = new TintedBox(&LauncherPalette::accent);
    box->setObjectName(QStringLiteral("preview"));
    e->preview = new PreviewLines;
    e->preview->setObjectName(QStringLiteral("previewLines"));
    box->row()->addWidget(e->preview, 1);
    // refresh hides this wrapper, not the tinted box, so the 16 px above the box go with it.
    e->previewBox = new QWidget;
    auto *boxColumn = new QVBoxLayout(e->previewBox);
    boxColumn->setContentsMargins(0, 16, 0, 0);
    boxColumn->addWidget(box);
    column->addWidget(e->previewBox);
    column->addSpacing(20);

    QPointer<AppDialog> guard(dialog);
    FloorController *controller = &floor;
    // Stays empty for a new tariff. Otherwise the handler shares the Editor, since it reads
    // form.tariff only when the button is tapped.
    std::function<void()> onRemove;
    if (form.tariff) {
        onRemove = [guard, controller, editor, page] {
            if (guard && !guard->isClosing())
                remove(guard, *controller, *editor->form.tariff, page);
        };
    }
    column->addLayout(editorButtons(QStringLiteral("حذف"), onRemove, [guard, controller, editor] {
        if (guard && !guard->isClosing())
            save(guard, *controller, editor->form);
    }));
    // Must come last, since refresh uses the row and preview pointers set above. The rows are
    // children of content by now, so showing them opens no separate windows.
    e->refresh();
    return content;
}

} // namespace

AppDialog *showTariffEditor(QWidget *context, FloorController &floor, const std::optional<Tariff> &tariff)
{
    auto editor = std::make_shared<Editor>(tariff);
    AppDialogOptions options;
    options.icon = QStringLiteral("sell");
    options.width = 560;
    options.subtitle = QStringLiteral("تغییر تعرفه روی نشستهای بازِ در حال شمارش اثر نمیگذارد؛ فقط نشستهای بعدی را عوض "
                                      "میکند.");
    const QString title = tariff ? QStringLiteral("ویرایش «") + tariff->name + QStringLiteral("»")
                                 : QStringLiteral("تعرفهٔ تازه");
    QPointer<QWidget> page(context);
    // The controller is captured by reference and must outlive the dialog. On closing, the
    // callback drops its own share of the Editor; the save button's handler still holds one.
    return showAppDialog(
        context, title, [&floor, editor, page](AppDialog *dialog) { return body(dialog, floor, editor, page); },
        [editor](const QVariant &) mutable { editor.reset(); }, options);
}
