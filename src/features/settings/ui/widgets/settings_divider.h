#pragma once

#include <QWidget>

// The thin rule between the rows of a settings card, in the theme's border tone.
class SettingsDivider : public QWidget
{
public:
    explicit SettingsDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
