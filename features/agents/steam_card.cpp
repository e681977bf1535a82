/*
 * Lists the reported Steam games and lets the user choose which ones customers see. refresh()
 * loads the library and the policy from the manager into m_library, m_lowerNames and m_policy,
 * then calls filter(), which rebuilds the list, the count and the empty messages from those
 * copies. Switches, the two bulk buttons and the mode chips go the other way: they save a changed
 * policy through the manager and call refresh(), so the card shows what was stored. A search
 * keystroke runs filter() alone.
 */
#include "features/agents/steam_card.h"

#include "core/digits.h"
#include "core/store.h"
#include "features/agents/agents_field.h"
#include "features/common/editor_field.h"
#include "features/agents/capsule_loader.h"
#include "features/common/option_chip.h"
#include "features/common/pill.h"
#include "ui/buttons/ghost_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

SteamCard::SteamCard(AgentManager *manager, QWidget *parent)
    : GlassPanel(parent), m_manager(manager), m_capsules(new CapsuleLoader(this)),
      m_query(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("steamCard"));
    setPadding(QMargins(20, 18, 20, 20));
    contentLayout()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("sports_esports"), 24, &LauncherPalette::accent));
    auto *title = new TextView(QStringLiteral("بازیهای Steam نصبشده؛ کدامها در لانچر مشتری دیده شود"),
                               TextRole::cardTitle());
    title->setWrap(true);
    header->addWidget(title, 1);
    m_pill = new Pill(QString(), &LauncherPalette::accent);
    m_pill->setObjectName(QStringLiteral("steamCount"));
    header->addWidget(m_pill);
    contentLayout()->addLayout(header);

    auto *note = new TextView(
        QStringLiteral("ایجنت هر کامپیوتر بازیهای Steam نصبشدهٔ خودش را به Brax میگوید و فهرست اینجا جمع میشود. مشتری "
                       "فقط بازیهای فعال را در لانچر میبیند؛ اطلاعات و تصویر بازی از سایت تاورین میآید. تغییرات همان "
                       "لحظه برای همهٔ کامپیوترها فرستاده میشود."),
        TextRole::body(), &LauncherPalette::textMuted);
    note->setWrap(true);
    contentLayout()->addWidget(note);

    auto *modes = new QWidget;
    auto *modeFlow = new FlowLayout(modes, 8, 8);
    modeFlow->setContentsMargins(0, 0, 0, 0);
    m_all = new OptionChip(QStringLiteral("همهٔ بازیها (بهجز مخفیشدهها)"), true,
                           [this] { setMode(QStringLiteral("all")); });
    m_all->setObjectName(QStringLiteral("modeAll"));
    m_approved = new OptionChip(QStringLiteral("فقط بازیهایی که من تأیید میکنم"), false,
                                [this] { setMode(QStringLiteral("approved")); });
    m_approved->setObjectName(QStringLiteral("modeApproved"));
    modeFlow->addWidget(m_all);
    modeFlow->addWidget(m_approved);
    contentLayout()->addWidget(modes);

    m_empty = new TextView(QStringLiteral("هنوز هیچ ایجنتی فهرست بازیهایش را نفرستاده. بعد از روشن شدن ایجنتها (و نصب "
                                          "بودن Steam روی آن کامپیوتر) فهرست خودکار اینجا میآید."),
                           TextRole::label(), &LauncherPalette::textMuted);
    m_empty->setObjectName(QStringLiteral("steamEmpty"));
    m_empty->setWrap(true);
    contentLayout()->addWidget(m_empty);

    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(10);
    m_search = new AgentsField(QStringLiteral("جستوجوی بازی…"), m_query);
    m_search->setObjectName(QStringLiteral("steamSearch"));
    // Needs no refresh(): typing changes only which of the loaded games are listed.
    m_search->field()->setOnChanged([this](const QString &) { filter(); });
    tools->addWidget(m_search, 1, Qt::AlignBottom);
    auto *all = new GhostButton(QStringLiteral("همه فعال"), [this] {
        // Takes the ids from the list as it stands at the tap, not from m_library, so with a
        // search typed in only the matching games change. m_list is made further down, which is
        // fine because this runs only on a tap.
        QList<qint64> ids;
        for (const GameListView::Entry &e : m_list->entries())
            ids << e.appId;
        setGamesVisible(ids, true);
    }, 42);
    all->setObjectName(QStringLiteral("steamShowAll"));
    all->setIcon(QStringLiteral("visibility"));
    tools->addWidget(all, 0, Qt::AlignBottom);
    auto *none = new GhostButton(QStringLiteral("همه غیرفعال"), [this] {
        QList<qint64> ids;
        for (const GameListView::Entry &e : m_list->entries())
            ids << e.appId;
        setGamesVisible(ids, false);
    }, 42);
    none->setObjectName(QStringLiteral("steamHideAll"));
    none->setIcon(QStringLiteral("visibility_off"));
    tools->addWidget(none, 0, Qt::AlignBottom);
    column->addLayout(tools);
    // A single switch goes through the same path as the bulk buttons, with a list of one id.
    m_list = new GameListView(GameListView::Kind::steam, m_capsules,
                              [this](const GameListView::Entry &e, bool visible) { setGamesVisible({e.appId}, visible); });
    column->addWidget(m_list);
    m_notFound = new TextView(QStringLiteral("بازیای با این نام پیدا نشد"), TextRole::label(),
                              &LauncherPalette::textMuted);
    m_notFound->setObjectName(QStringLiteral("steamNotFound"));
    column->addWidget(m_notFound);
    contentLayout()->addWidget(m_body);

    // Last, because filter() touches the pill, the list and the message labels, which must all
    // exist by then.
    refresh();
}

AgentManager *SteamCard::manager() const
{
    // The manager can be deleted or disposed of while the card lives on. Callers get null in both
    // cases and must check it before use.
    return m_manager && !m_manager->isDisposed() ? m_manager.data() : nullptr;
}

void SteamCard::refresh()
{
    AgentManager *m = manager();
    if (!m)
        return;
    // The library and the policy live in the settings: read them again only
    // when the settings changed.
    BraxStore &store = m->store();
    // Pairs the change count of the meta table with the store's data version; a difference in
    // either one causes a new read. m_stamp is unset at first, so the first call always loads.
    const std::array<quint64, 2> stamp{store.tableChanges("meta"), quint64(store.dataVersion())};
    if (m_stamp == stamp)
        return;
    m_stamp = stamp;
    m_library = m->steamLibrary();
    // Holds the lower-case names in the order of m_library, index for index, so a keystroke need
    // not convert every name again. The two must be rebuilt together, or filter() would match a
    // game by another one's name.
    m_lowerNames.clear();
    m_lowerNames.reserve(qsizetype(m_library.size()));
    for (const AgentManager::SteamGame &g : m_library)
        m_lowerNames << g.name.toLower();
    m_policy = m->steamPolicy();
    const bool approved = m_policy.mode == QLatin1String("approved");
    // Any mode other than "approved" counts as showing all, the same test that filter() and
    // setGamesVisible() make.
    m_all->setSelected(!approved);
    m_approved->setSelected(approved);
    filter();
}

void SteamCard::filter()
{
    const QString query = m_query->text().trimmed().toLower();
    const bool approvedMode = m_policy.mode == QLatin1String("approved");
    // Only the list that belongs to the current mode decides; the other one stays stored but has
    // no effect. The set keeps the lookup for each game quick.
    const QSet<qint64> listed(approvedMode ? QSet<qint64>(m_policy.approved.begin(), m_policy.approved.end())
                                           : QSet<qint64>(m_policy.blocked.begin(), m_policy.blocked.end()));
    // With games 10 and 20 and only 10 listed, approved mode shows 10 to customers, while the
    // other mode shows 20.
    const auto shows = [&](qint64 id) { return approvedMode ? listed.contains(id) : !listed.contains(id); };
    int visible = 0;
    QList<GameListView::Entry> shown;
    for (std::size_t i = 0; i < m_library.size(); ++i) {
        const AgentManager::SteamGame &g = m_library[i];
        const bool on = shows(g.id);
        // Counted before the search test, so the pill speaks of the whole library and does not
        // change while the user types.
        visible += on ? 1 : 0;
        if (query.isEmpty() || m_lowerNames[qsizetype(i)].contains(query)) {
            GameListView::Entry e;
            e.appId = g.id;
            e.id = QString::number(g.id);
            e.name = g.name;
            e.visible = on;
            shown << e;
        }
    }
    const bool empty = m_library.empty();
    m_pill->setLabel(faDigits(visible) + QStringLiteral(" از ") + faDigits(qint64(m_library.size())) +
                     QStringLiteral(" فعال"));
    m_pill->setVisible(!empty);
    m_empty->setVisible(empty);
    m_body->setVisible(!empty);
    m_list->setEntries(shown);
    m_list->setVisible(!shown.isEmpty());
    // This label sits inside m_body, so with an empty library it stays out of sight and only
    // m_empty is seen.
    m_notFound->setVisible(shown.isEmpty());
}

QString SteamCard::countText() const
{
    // isHidden() looks at the pill's own state, set by filter(), so the text can be read even when
    // the card is not on screen.
    return m_pill->isHidden() ? QString() : m_pill->label();
}

void SteamCard::setGamesVisible(const QList<qint64> &appIds, bool visible)
{
    AgentManager *m = manager();
    if (!m)
        return;
    // Starts from the stored policy rather than m_policy, which may be older, so a change made
    // elsewhere since the last refresh() is not overwritten.
    const SteamPolicy policy = m->steamPolicy();
    QList<qint64> blocked = policy.blocked;
    QList<qint64> approved = policy.approved;
    const bool approvedMode = policy.mode == QLatin1String("approved");
    // A reference to one of the two local copies: edits below land in either blocked or approved,
    // and the other is saved back unchanged.
    QList<qint64> &list = approvedMode ? approved : blocked;
    // Making a game visible means adding it to approved but removing it from blocked, and hiding
    // it is the reverse. So hiding in the default mode adds to the list.
    const bool add = approvedMode ? visible : !visible;
    // Kept in step with the list as ids are appended, so an id already stored or given twice is
    // added once. Appending keeps the stored order.
    QSet<qint64> present(list.begin(), list.end());
    if (add) {
        for (qint64 id : appIds) {
            if (!present.contains(id)) {
                list.append(id);
                present.insert(id);
            }
        }
    } else {
        const QSet<qint64> gone(appIds.begin(), appIds.end());
        list.removeIf([&](qint64 id) { return gone.contains(id); });
    }
    SteamPolicy::Changes changes;
    changes.blocked = blocked;
    changes.approved = approved;
    m->setSteamPolicy(policy.copyWith(changes));
    // The save changes the settings, and refresh() then reads the new policy back and redraws the
    // switches and the count.
    refresh();
}

void SteamCard::setMode(const QString &mode)
{
    AgentManager *m = manager();
    if (!m)
        return;
    // Only the mode goes into the changes. The blocked and approved lists are not touched here, so
    // each mode has its own list to come back to.
    SteamPolicy::Changes changes;
    changes.mode = mode;
    m->setSteamPolicy(m->steamPolicy().copyWith(changes));
    refresh();
}
