/*
 * Lets the operator choose which programs reported by the hall's PCs appear in the customers'
 * launcher. refresh copies the library and the policy from the manager when the store has changed,
 * and filter builds the rows, the count and the empty messages from those copies. Typing in the
 * search box runs filter alone. Switches and buttons work the other way round: they write a new
 * policy through the manager and then call refresh, so the card follows the stored state and not
 * the click.
 */
#include "features/agents/local_card.h"

#include "core/digits.h"
#include "core/store.h"
#include "features/agents/agents_field.h"
#include "features/common/editor_field.h"
#include "features/common/pill.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

namespace {

// A switch with its title (and an optional line under it).
QWidget *switchRow(KitSwitch *sw, TextView *title, const QString &subtitle)
{
    // Once in the row's layouts, the switch and the title become children of the row and are
    // deleted with it, so the caller's pointers are good only as long as the row lives.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    title->setWrap(true);
    texts->addWidget(title);
    if (!subtitle.isEmpty())
        texts->addWidget(new TextView(subtitle, TextRole::caption(), &LauncherPalette::textMuted));
    line->addLayout(texts, 1);
    line->addWidget(sw, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

LocalCard::LocalCard(AgentManager *manager, QWidget *parent)
    : GlassPanel(parent), m_manager(manager), m_query(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("localCard"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("apps"), 24, &LauncherPalette::accent));
    auto *title = new TextView(QStringLiteral("بازیها و برنامههای دیگر روی کامپیوترها؛ کدامها در لانچر مشتری دیده شود"),
                               TextRole::cardTitle());
    title->setWrap(true);
    header->addWidget(title, 1);
    m_pill = new Pill(QString(), &LauncherPalette::accent);
    m_pill->setObjectName(QStringLiteral("localCount"));
    header->addWidget(m_pill);
    contentLayout()->addLayout(header);

    auto *note = new TextView(
        QStringLiteral("ایجنت هر کامپیوتر بازیهای لانچرهای دیگر (Epic، GOG، Ubisoft، EA، Battle.net) و برنامهها و "
                       "بازیهای معمولی ویندوز را خودش پیدا میکند و فهرست اینجا جمع میشود. ابزارهای مدیریتی ویندوز "
                       "(فرمانخط، رجیستری، مدیریت وظایف و…) هیچوقت نشان داده نمیشوند. هر چیزی را که نمیخواهی مشتری "
                       "ببیند خاموش کن؛ تغییرات همان لحظه برای همهٔ کامپیوترها فرستاده میشود."),
        TextRole::body(), &LauncherPalette::textMuted);
    note->setWrap(true);
    contentLayout()->addWidget(note);

    // The initial "on" is a placeholder; refresh sets both switches from the stored policy.
    m_showLocal = new KitSwitch(true, [this](bool on) { setShowLocal(on); });
    m_showLocal->setObjectName(QStringLiteral("showLocal"));
    contentLayout()->addWidget(switchRow(
        m_showLocal, new TextView(QStringLiteral("نمایش بازیها و برنامههای محلی در لانچر"), TextRole::strong()),
        QString()));
    m_showApps = new KitSwitch(true, [this](bool on) { setShowApps(on); });
    m_showApps->setObjectName(QStringLiteral("showApps"));
    m_showAppsTitle = new TextView(QStringLiteral("برنامههای معمولی (غیر بازی) هم نشان داده شود"), TextRole::strong());
    contentLayout()->addWidget(
        switchRow(m_showApps, m_showAppsTitle, QStringLiteral("اگر خاموش باشد فقط بازیها دیده میشوند")));

    m_empty = new TextView(QStringLiteral("هنوز هیچ ایجنتی فهرست برنامههایش را نفرستاده. ایجنتها باید نسخهٔ ۱٫۸ یا بالاتر "
                                          "باشند؛ بعد از روشن شدن، فهرست خودکار اینجا میآید."),
                           TextRole::label(), &LauncherPalette::textMuted);
    m_empty->setObjectName(QStringLiteral("localEmpty"));
    m_empty->setWrap(true);
    contentLayout()->addWidget(m_empty);

    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(10);
    m_search = new AgentsField(QStringLiteral("جستوجو…"), m_query);
    m_search->setObjectName(QStringLiteral("localSearch"));
    m_search->field()->setOnChanged([this](const QString &) { filter(); });
    tools->addWidget(m_search, 1, Qt::AlignBottom);
    // Reads the rows at the time of the click, so the two buttons act only on what the search
    // currently shows: with 3 of 40 entries matching, just those 3 ids change. m_list is created
    // further down, so this must not be called before then.
    const auto shownIds = [this] {
        QStringList ids;
        for (const GameListView::Entry &e : m_list->entries())
            ids << e.id;
        return ids;
    };
    // The helper is captured by copy because it is a local of the constructor and is gone by the
    // time of a click.
    auto *all = new GhostButton(QStringLiteral("همه فعال"), [this, shownIds] { setEntriesVisible(shownIds(), true); }, 42);
    all->setObjectName(QStringLiteral("localShowAll"));
    all->setIcon(QStringLiteral("visibility"));
    tools->addWidget(all, 0, Qt::AlignBottom);
    auto *none =
        new GhostButton(QStringLiteral("همه غیرفعال"), [this, shownIds] { setEntriesVisible(shownIds(), false); }, 42);
    none->setObjectName(QStringLiteral("localHideAll"));
    none->setIcon(QStringLiteral("visibility_off"));
    tools->addWidget(none, 0, Qt::AlignBottom);
    column->addLayout(tools);
    // A single row's switch takes the same path as the bulk buttons, with a list of one id.
    m_list = new GameListView(GameListView::Kind::local, nullptr,
                              [this](const GameListView::Entry &e, bool visible) { setEntriesVisible({e.id}, visible); });
    column->addWidget(m_list);
    m_notFound = new TextView(QStringLiteral("موردی با این نام پیدا نشد"), TextRole::label(), &LauncherPalette::textMuted);
    m_notFound->setObjectName(QStringLiteral("localNotFound"));
    column->addWidget(m_notFound);
    contentLayout()->addWidget(m_body);

    refresh();
}

// The comparison is exact and case-sensitive, so "Epic" or an empty kind would get the general
// program badge.
QString LocalCard::badgeOf(const QString &kind)
{
    if (kind == QLatin1String("epic"))
        return QStringLiteral("Epic");
    if (kind == QLatin1String("gog"))
        return QStringLiteral("GOG");
    if (kind == QLatin1String("ubisoft"))
        return QStringLiteral("Ubisoft");
    if (kind == QLatin1String("game"))
        return QStringLiteral("بازی");
    return QStringLiteral("برنامه");
}

AgentManager *LocalCard::manager() const
{
    return m_manager && !m_manager->isDisposed() ? m_manager.data() : nullptr;
}

void LocalCard::refresh()
{
    AgentManager *m = manager();
    if (!m)
        return;
    BraxStore &store = m->store();
    // A cheap test for whether anything needs reloading: if both numbers are as before, the cached
    // library and policy stay. m_stamp starts empty and equals no stamp, so the first call with a
    // manager loads.
    const std::array<quint64, 2> stamp{store.tableChanges("meta"), quint64(store.dataVersion())};
    if (m_stamp == stamp)
        return;
    m_stamp = stamp;
    m_library = m->localLibrary();
    // m_lowerNames runs parallel to m_library, and filter reads both with the same index, so they
    // must be rebuilt together. Lowering the names here saves doing it for every entry on every
    // keystroke.
    m_lowerNames.clear();
    m_lowerNames.reserve(qsizetype(m_library.size()));
    for (const AgentManager::LocalEntry &e : m_library)
        m_lowerNames << e.name.toLower();
    m_policy = m->steamPolicy();
    m_showLocal->setChecked(m_policy.showLocal);
    m_showApps->setChecked(m_policy.showApps);
    // With local entries off altogether, the choice about ordinary programs has no effect, so its
    // switch is disabled and its title muted.
    m_showApps->setEnabled(m_policy.showLocal);
    m_showAppsTitle->setRole(m_policy.showLocal ? &LauncherPalette::text : &LauncherPalette::textMuted);
    filter();
}

void LocalCard::filter()
{
    const QString query = m_query->text().trimmed().toLower();
    // A set, because the lookup below runs once for each library entry.
    const QSet<QString> blocked(m_policy.blockedLocal.begin(), m_policy.blockedLocal.end());
    int visible = 0;
    QList<GameListView::Entry> shown;
    for (std::size_t i = 0; i < m_library.size(); ++i) {
        const AgentManager::LocalEntry &l = m_library[i];
        // An entry is on only if local entries are shown, it is a game or programs are allowed,
        // and it is not blocked itself. With showLocal on and showApps off, an unblocked game is
        // on while an unblocked program is off.
        const bool on = m_policy.showLocal && (l.isGame || m_policy.showApps) && !blocked.contains(l.id);
        // Counted before the search is applied, so the pill describes the whole library: if 35 of
        // 40 entries are on and the search matches 2, it still says 35 of 40.
        visible += on ? 1 : 0;
        if (query.isEmpty() || m_lowerNames[qsizetype(i)].contains(query)) {
            GameListView::Entry e;
            e.id = l.id;
            e.name = l.name;
            e.visible = on;
            // Depends on showLocal alone, so a program that is off because of showApps still has
            // an enabled row.
            e.enabled = m_policy.showLocal;
            e.isGame = l.isGame;
            e.badge = badgeOf(l.kind);
            shown << e;
        }
    }
    // Two kinds of "nothing" are kept apart. An empty library hides the search and the list and
    // shows m_empty; a search without matches leaves the tools in place and swaps the list for
    // m_notFound.
    const bool empty = m_library.empty();
    m_pill->setLabel(faDigits(visible) + QStringLiteral(" از ") + faDigits(qint64(m_library.size())) +
                     QStringLiteral(" فعال"));
    m_pill->setVisible(!empty);
    m_empty->setVisible(empty);
    m_body->setVisible(!empty);
    m_list->setEntries(shown);
    m_list->setVisible(!shown.isEmpty());
    m_notFound->setVisible(shown.isEmpty());
}

QString LocalCard::countText() const
{
    // isHidden reports whether the pill itself was hidden, not whether the window is on screen, so
    // the text is available before the card is shown. An empty library gives an empty string.
    return m_pill->isHidden() ? QString() : m_pill->label();
}

void LocalCard::setEntriesVisible(const QStringList &ids, bool visible)
{
    AgentManager *m = manager();
    if (!m)
        return;
    // Read anew from the manager and not taken from m_policy, so a change made elsewhere since the
    // last refresh is not overwritten.
    const SteamPolicy policy = m->steamPolicy();
    QStringList blocked = policy.blockedLocal;
    if (visible) {
        // Showing means taking ids off the block list: with a, b, c blocked, showing b leaves a,
        // c. Ids that are not on the list are ignored.
        const QSet<QString> gone(ids.begin(), ids.end());
        blocked.removeIf([&](const QString &id) { return gone.contains(id); });
    } else {
        // Hiding appends only ids not yet on the list. Adding each one to the set as well also
        // catches repeats within ids: with a blocked, hiding a, b, b gives a, b.
        QSet<QString> present(blocked.begin(), blocked.end());
        for (const QString &id : ids) {
            if (!present.contains(id)) {
                blocked << id;
                present.insert(id);
            }
        }
    }
    SteamPolicy::Changes changes;
    changes.blockedLocal = blocked;
    m->setSteamPolicy(policy.copyWith(changes));
    refresh();
}

// Puts only showLocal into the changes and leaves the block list alone, so the choices made for
// single entries apply again when local entries are switched back on.
void LocalCard::setShowLocal(bool on)
{
    AgentManager *m = manager();
    if (!m)
        return;
    SteamPolicy::Changes changes;
    changes.showLocal = on;
    m->setSteamPolicy(m->steamPolicy().copyWith(changes));
    refresh();
}

// Affects only entries that are not games, since filter ignores showApps for the others.
void LocalCard::setShowApps(bool on)
{
    AgentManager *m = manager();
    if (!m)
        return;
    SteamPolicy::Changes changes;
    changes.showApps = on;
    m->setSteamPolicy(m->steamPolicy().copyWith(changes));
    refresh();
}
