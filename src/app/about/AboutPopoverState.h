#pragma once

#include <QObject>

// Whether the About card is shown. One instance for the program, made by the application;
// the menu command sets it, the title-bar button toggles it, the root view shows the card.
class AboutPopoverState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setIsPresented NOTIFY isPresentedChanged)
public:
    using QObject::QObject;

    bool isPresented() const { return m_isPresented; }
    void setIsPresented(bool presented)
    {
        if (m_isPresented == presented)
            return;
        m_isPresented = presented;
        emit isPresentedChanged();
    }

signals:
    void isPresentedChanged();

private:
    bool m_isPresented = false;
};
