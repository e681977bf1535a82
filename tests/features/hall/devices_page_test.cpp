/*
 * Drives the hall's device management page through its widgets, as a user would, and reads the
 * outcome from the store, the widget tree and the toasts. A test fills the store, opens the page,
 * presses buttons by object name or chips by label, and then checks what was saved. Store writes
 * made directly while the page is open reach it through floor().reload(), while saves made in the
 * editors show up without that call. A removal puts a confirm dialog over its editor, so tests
 * keep the editor's pointer from before the press.
 */
#include "features/hall/devices_page.h"

#include "features/common/app_dialog.h"
#include "features/common/editor_field.h"
#include "features/common/option_chip.h"
#include "features/common/pill.h"
#include "features/common/section_title.h"
#include "features/common/text_format.h"
#include "features/hall/group_colors.h"
#include "hall_page_fixture.h"
#include "support/pointer.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/text_view.h"

namespace {

class DevicesPageTest : public HallPageTest
{
protected:
    // The window owns the page as its Qt parent. A second call in one test would leave the first
    // page in the window, where find() could still return its widgets. processEvents() delivers
    // the pending show and layout events before anything is clicked.
    DevicesPage *open()
    {
        m_page = new DevicesPage(floor(), &host.window);
        m_page->setGeometry(0, 0, 1000, 720);
        m_page->show();
        QApplication::processEvents();
        return m_page;
    }

    // Rows and cards carry the record's id in their object name, such as device5 for the device
    // with id 5. A null result means no such widget exists, which the tests use to check that a
    // row is gone.
    QWidget *find(const QString &name) const { return host.window.findChild<QWidget *>(name); }


    // Finds a chip by its exact label. ASSERT macros return without a value and so cannot stand in
    // a function that returns a pointer; ADD_FAILURE records the miss and lets the function return
    // null.
    static OptionChip *chip(QWidget *in, const QString &label)
    {
        for (OptionChip *c : in->findChildren<OptionChip *>()) {
            if (c->label() == label)
                return c;
        }
        ADD_FAILURE() << "no chip " << label.toStdString();
        return nullptr;
    }

    // Replaces the field's text by editing it: select, delete, then type. ASSERT_TRUE leaves this
    // helper alone, so the calling test runs on after a missing field.
    static void typeInto(QWidget *in, const char *field, const QString &text)
    {
        auto *f = in->findChild<EditorField *>(QString::fromLatin1(field));
        ASSERT_TRUE(f);
        f->input()->selectAll();
        f->input()->del();
        type(f->input(), text);
    }


    // Answers the confirm dialog on top.
    void confirm(bool yes) { press(dialog(), yes ? "confirm" : "cancel"); }

    DevicesPage *m_page = nullptr;
};

} // namespace

TEST(GroupColors, StoredIndexesWrapToTheSixColours)
{
    struct Case
    {
        int index;
        QRgb rgb;
    };
    // Indexes wrap modulo six in both directions: 7 gives 1, -1 gives 5 and -6 gives 0. The
    // negative cases matter because the C++ remainder of -1 by 6 is -1, which is no valid index.
    const Case cases[] = {{0, 0x8B5CF6}, {1, 0x22D3EE}, {5, 0xFB7185}, {7, 0x22D3EE}, {-1, 0xFB7185}, {-6, 0x8B5CF6}};
    // rgb() fills the top byte with the alpha value, so the mask leaves the 24 colour bits that
    // the cases list.
    for (const Case &c : cases)
        EXPECT_EQ(groupColor(c.index).rgb() & 0xFFFFFF, c.rgb) << c.index;
}

TEST_F(DevicesPageTest, CardsAndRowsNameGroupsTariffsAndRepairs)
{
    open();
    EXPECT_TRUE(find(QStringLiteral("noGroups")));
    EXPECT_TRUE(m_page->content()->findChild<QWidget *>()->isVisible());

    // Two tariffs, so that one group keeps a live tariff while the other still points at one
    // archived below.
    const qint64 kept = hourly(QStringLiteral("کامپیوتر"));
    const qint64 gone = hourly(QStringLiteral("قدیمی"));
    const qint64 vip = store->saveGroup(QStringLiteral("VIP"), DeviceKind::pc, kept, 0);
    const qint64 old = store->saveGroup(QStringLiteral("کنسول"), DeviceKind::console, gone, 7);
    const qint64 pc1 = device(QStringLiteral("PC 1"), DeviceKind::pc, vip);
    device(QStringLiteral("PC 2"), DeviceKind::pc, vip);
    const qint64 ps = device(QStringLiteral("PS5"), DeviceKind::console, old);
    store->setMaintenance(pc1, true);
    store->archiveTariff(gone);
    // The store was written behind the controller's back, so the page shows none of this until the
    // reload.
    floor().reload();

    EXPECT_FALSE(find(QStringLiteral("noGroups")));
    EXPECT_EQ(find(QStringLiteral("group%1").arg(vip))->accessibleDescription(), QStringLiteral("۲ دستگاه، کامپیوتر"));
    // The group still refers to its archived tariff, yet the card must read as having no tariff.
    EXPECT_EQ(find(QStringLiteral("group%1").arg(old))->accessibleDescription(), QStringLiteral("۱ دستگاه، بدون تعرفه"));
    EXPECT_EQ(find(QStringLiteral("device%1").arg(ps))->accessibleDescription(), QStringLiteral("کنسول"));
    EXPECT_TRUE(find(QStringLiteral("device%1").arg(pc1))->findChild<Pill *>(QStringLiteral("repair")));
    EXPECT_FALSE(find(QStringLiteral("device%1").arg(ps))->findChild<Pill *>(QStringLiteral("repair")));

    // Archiving a group leaves its devices without one.
    floor().run([&] { store->archiveGroup(old); });
    // No reload() is called here: run() has to bring the change to the page by itself.
    EXPECT_EQ(find(QStringLiteral("device%1").arg(ps))->accessibleDescription(), QStringLiteral("بدون گروه"));
}

TEST_F(DevicesPageTest, ANewDeviceIsSavedAsTheFormHoldsIt)
{
    const qint64 vip = store->saveGroup(QStringLiteral("VIP"), DeviceKind::pc, std::nullopt, 2);
    open();
    press(m_page, "newDevice");
    AppDialog *editor = dialog();
    ASSERT_TRUE(editor);
    // A new device has no group; tapping the selected chip keeps it.
    EXPECT_TRUE(chip(editor, QStringLiteral("بدون گروه"))->isSelected());
    click(chip(editor, QStringLiteral("بدون گروه")));
    EXPECT_TRUE(chip(editor, QStringLiteral("بدون گروه"))->isSelected());

    // The outer blanks must be trimmed on saving, while the Persian digit inside the name stays as
    // typed.
    typeInto(editor, "name", QStringLiteral("  PS5 ۲  "));
    click(chip(editor, label(DeviceKind::console)));
    click(chip(editor, QStringLiteral("VIP")));
    // A note of nothing but blanks is stored as no note, not as an empty string.
    typeInto(editor, "note", QStringLiteral("   "));
    press(editor, "save");
    EXPECT_TRUE(editor->isClosing());
    ASSERT_EQ(store->devices().size(), 1u);
    const Device d = store->devices()[0];
    EXPECT_EQ(d.name, QStringLiteral("PS5 ۲"));
    EXPECT_EQ(d.kind, DeviceKind::console);
    EXPECT_EQ(d.groupId, vip);
    EXPECT_EQ(d.note, std::nullopt);
    // The row is looked up by the new id without a reload, so the save itself must have refreshed
    // the page.
    EXPECT_EQ(find(QStringLiteral("device%1").arg(d.id))->accessibleName(), QStringLiteral("PS5 ۲"));
}

TEST_F(DevicesPageTest, RefusedSavesKeepTheEditorAndItsForm)
{
    const qint64 pc1 = device(QStringLiteral("PC 1"));
    device(QStringLiteral("PC 2"));
    open();
    struct Case
    {
        QString name;
        QString refusal;
    };
    // A blank name counts as missing. "pc 2 " clashes with "PC 2" because names are compared
    // without regard to case and outer blanks, and the refusal quotes the trimmed text.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("نام دستگاه را وارد کن")},
        {QStringLiteral("pc 2 "), QStringLiteral("دستگاهی با نام «pc 2» از قبل هست")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        m_page->editDevice(*store->device(pc1));
        AppDialog *editor = dialog();
        typeInto(editor, "name", c.name);
        // Changing the kind as well gives the form a second unsaved edit, to show that a refusal
        // resets neither.
        click(chip(editor, label(DeviceKind::other)));
        press(editor, "save");
        EXPECT_EQ(toastText(), c.refusal);
        EXPECT_FALSE(editor->isClosing());
        // The field keeps the trailing blank: trimming applies to the value being saved, not to
        // the form.
        EXPECT_EQ(editor->findChild<EditorField *>(QStringLiteral("name"))->input()->text(), c.name);
        EXPECT_TRUE(chip(editor, label(DeviceKind::other))->isSelected());
        EXPECT_EQ(store->device(pc1)->name, QStringLiteral("PC 1"));
        // The refused editor is still open, so it is closed by hand before the next round opens
        // its own.
        editor->pop();
    }
}

TEST_F(DevicesPageTest, EditingKeepsWhatTheEditorDoesNotShow)
{
    const qint64 pc = device(QStringLiteral("PC 1"));
    // These columns have no field in the form. A save that built the device from the form alone
    // would reset them to defaults, so they are given values that differ from such defaults.
    store->db().exec("UPDATE devices SET zone = 'طبقه بالا', x = 0.4, maintenance = 1 WHERE id = ?", {pc});
    open();
    m_page->editDevice(*store->device(pc));
    AppDialog *editor = dialog();
    typeInto(editor, "name", QStringLiteral("PC 10"));
    press(editor, "save");
    const Device d = *store->device(pc);
    EXPECT_EQ(d.name, QStringLiteral("PC 10"));
    EXPECT_EQ(d.zone, QStringLiteral("طبقه بالا"));
    EXPECT_EQ(d.x, 0.4);
    EXPECT_TRUE(d.maintenance);
}

TEST_F(DevicesPageTest, RemovingADeviceAsksAndRespectsOpenSessions)
{
    hourly();
    const qint64 busy = device(QStringLiteral("PC 1"));
    const qint64 idle = device(QStringLiteral("PC 2"));
    session(busy, 60);
    open();

    m_page->editDevice(*store->device(busy));
    AppDialog *editor = dialog();
    press(editor, "remove");
    // Declining returns to the editor with the device untouched; the same button must then work a
    // second time.
    confirm(false);
    EXPECT_FALSE(editor->isClosing());
    press(editor, "remove");
    confirm(true);
    // The refusal comes after the confirmation, so the editor has to stay open although the user
    // said yes.
    EXPECT_EQ(toastText(), QStringLiteral("این دستگاه نشست باز دارد؛ اول نشست را ببند"));
    EXPECT_FALSE(editor->isClosing());
    EXPECT_TRUE(store->device(busy));
    editor->pop();

    m_page->editDevice(*store->device(idle));
    editor = dialog();
    press(editor, "remove");
    confirm(true);
    EXPECT_TRUE(editor->isClosing());
    EXPECT_FALSE(store->device(idle));
    EXPECT_FALSE(find(QStringLiteral("device%1").arg(idle)));
}

TEST_F(DevicesPageTest, GroupEditorSavesColourAndTariffAndAlwaysClosesOnRemoval)
{
    const qint64 t = hourly(QStringLiteral("تعرفه کنسول"));
    const qint64 old = store->saveGroup(QStringLiteral("قدیمی"), DeviceKind::pc, std::nullopt, 7);
    const qint64 pc = device(QStringLiteral("PC 1"), DeviceKind::pc, old);
    open();

    press(m_page, "newGroup");
    AppDialog *editor = dialog();
    // Saving the untouched form checks that a group without a name is refused, and that the same
    // editor can then be filled in and saved.
    press(editor, "save");
    EXPECT_EQ(toastText(), QStringLiteral("نام گروه را وارد کن"));
    EXPECT_FALSE(editor->isClosing());
    typeInto(editor, "name", QStringLiteral("کنسول‌ها"));
    click(chip(editor, label(DeviceKind::console)));
    click(chip(editor, QStringLiteral("تعرفه کنسول")));
    press(editor, "swatch3");
    press(editor, "save");
    EXPECT_TRUE(editor->isClosing());
    // The new group comes last in the store's list and the older one stays in front, which the
    // editGroup() call below relies on.
    const DeviceGroup g = store->groups().back();
    EXPECT_EQ(g.kind, DeviceKind::console);
    EXPECT_EQ(g.tariffId, t);
    EXPECT_EQ(g.color, 3);

    // A stored 7 shows as the cyan of 1.
    m_page->editGroup(store->groups().front());
    editor = dialog();
    for (int i = 0; i < 6; ++i) {
        QWidget *swatch = editor->findChild<QWidget *>(QStringLiteral("swatch%1").arg(i));
        ASSERT_TRUE(swatch);
        EXPECT_EQ(swatch->property("chosen").toBool(), i == 1) << i;
    }
    press(editor, "remove");
    confirm(true);
    EXPECT_TRUE(editor->isClosing());
    EXPECT_EQ(store->groups().size(), 1u);
    // Removing the group keeps its device and clears the device's group.
    EXPECT_EQ(store->device(pc)->groupId, std::nullopt);
}

TEST_F(DevicesPageTest, QuickSetUpFillsTheHall)
{
    open();
    press(m_page, "quickSetup");
    press(dialog(), "quick-setup-make");
    EXPECT_FALSE(store->devices().empty());
    // The cast is unchecked and relies on the name devicesTitle belonging to a SectionTitle. The
    // subtitle writes the count in Persian digits, so 12 devices would read ۱۲.
    EXPECT_EQ(static_cast<SectionTitle *>(find(QStringLiteral("devicesTitle")))->subtitleView()->text(),
              faDigits(qint64(store->devices().size())) + QStringLiteral(" دستگاه"));
}

TEST_F(DevicesPageTest, ADoubleClickOnSaveSavesOnce)
{
    // A full page: when the editor closes, rows and cards lie under the
    // pointer, and each would open an editor of its own.
    for (int i = 1; i <= 16; ++i) {
        store->saveGroup(QStringLiteral("گروه %1").arg(i), DeviceKind::pc, std::nullopt, i);
        device(QStringLiteral("جایگاه %1").arg(i));
    }
    open();
    // Filling the window puts page content under the place where the editor's save button stood.
    m_page->setGeometry(host.window.rect());
    const struct
    {
        const char *name;
        const char *opener;
        std::function<std::size_t()> count;
    } editors[] = {
        {"device", "newDevice", [this] { return store->devices().size(); }},
        {"group", "newGroup", [this] { return store->groups().size(); }},
    };
    const struct
    {
        const char *name;
        void (*input)(QWidget *);
    } inputs[] = {
        {"double click", pointer::doubleClick},
        {"click, then a double click", pointer::clickThenDoubleClick},
    };
    // Numbers the names from PC 1 to PC 4 over the four rounds. A repeated device name would be
    // refused and the count would not grow.
    int n = 0;
    for (const auto &e : editors) {
        for (const auto &in : inputs) {
            SCOPED_TRACE(std::string(e.name) + ": " + in.name);
            const std::size_t before = e.count();
            press(m_page, e.opener);
            // The editor may be deleted while the clicks are handled. QPointer then turns null,
            // which the check below accepts as closed.
            QPointer<AppDialog> editor = dialog();
            ASSERT_TRUE(editor);
            typeInto(editor, "name", QStringLiteral("PC %1").arg(++n));
            in.input(editor->findChild<QWidget *>(QStringLiteral("save")));
            EXPECT_EQ(e.count(), before + 1);
            EXPECT_TRUE(!editor || editor->isClosing());
            // Nothing else under the pointer took the rest of the clicks.
            EXPECT_FALSE(dialog());
            // A second save of the same name would be refused with a toast, so an empty toast also
            // rules out a second attempt.
            EXPECT_EQ(toastText(), QString());
            // Frees widgets waiting in deleteLater() now, so that the next round does not find the
            // old editor.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
