#pragma once
// The main window's status bar: two panels showing the community link's status.
#include <QStatusBar>

class QLabel;

namespace kerbo {

class CommunityStatus;

class CommunityStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CommunityStatusBar(CommunityStatus &status, QWidget *parent = nullptr);
    QLabel *firstPanel() const { return m_first; }
    QLabel *secondPanel() const { return m_second; }

private:
    QLabel *m_first = nullptr;
    QLabel *m_second = nullptr;
};

} // namespace kerbo
