/*
 * Configures the partner record dialog. The row comes from tb_customer joined to its class for
 * class_name, saves go to tb_customer, the picker lists tb_customer_class, and an empty
 * customer_name refuses a save. The grid is 460 px wide with three headed groups; the class row
 * comes from classRow, and the create date, stop flag and read-only pinyin code sit under "系统".
 */
#include "uEditCustomer.h"

TfrmEditCustomer::TfrmEditCustomer(QWidget *parent) : TfrmRecordEdit(parent)
{
    mainSql = QStringLiteral("select  a.*,b.class_name from tb_customer a\n"
                             "LEFT JOIN tb_customer_class b on (b.id=a.class_id)\n"
                             "where 1=1");
    FDQuery1.setUpdateTable(QStringLiteral("tb_customer"));
    FDClass.setSql(QStringLiteral("select * from tb_customer_class"));
    setNameRule(QStringLiteral("customer_name"), QStringLiteral("请输入往来单位名称!"));
    // Plain text rows need only a field and caption; the other PropertyRow members keep their
    // defaults.
    auto text = [](const char *field, const QString &caption) {
        return PropertyRow{.field = QString::fromLatin1(field), .caption = caption};
    };
    setRows(
        {
            {QStringLiteral("基本信息"),
             {text("customer_no", QStringLiteral("往来单位编号")),
              text("customer_name", QStringLiteral("往来单位名称")), classRow(),
              text("web_site", QStringLiteral("网站")), text("contact", QStringLiteral("联系人")),
              text("tel", QStringLiteral("电话")), text("fax", QStringLiteral("传真")),
              text("mobil", QStringLiteral("手机")), text("memo", QStringLiteral("备注"))}},
            {QStringLiteral("财务"),
             {text("bank", QStringLiteral("开户银行")), text("bank_num", QStringLiteral("开户银行帐号")),
              text("tax_num", QStringLiteral("税号"))}},
            {QStringLiteral("系统"),
             {{.field = QStringLiteral("create_date"),
               .caption = QStringLiteral("建立日期"),
               .kind = EditorKind::DateTime},
              {.field = QStringLiteral("is_stop"), .caption = QStringLiteral("停用"), .kind = EditorKind::Check},
              {.field = QStringLiteral("pym"), .caption = QStringLiteral("拼音码"), .kind = EditorKind::ReadOnly}}},
        },
        460);
}
