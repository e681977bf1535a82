#pragma once

#include <QWidget>

class TextView;

// The heading of a page section: an accent bar, the title with an optional
// subtitle under it, and an optional trailing element, aligned at the bottom.
class SectionTitle : public QWidget
{
    Q_OBJECT

public:
    SectionTitle(const QString &title, const QString &subtitle = QString(), QWidget *trailing = nullptr,
                 QWidget *parent = nullptr);

    TextView *titleView() const { return m_title; }
    TextView *subtitleView() const { return m_subtitle; }

private:
    TextView *m_title;
    TextView *m_subtitle = nullptr;
};
