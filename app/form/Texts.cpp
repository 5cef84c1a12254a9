#include "app/form/Texts.h"

namespace form::texts {

std::u16string instructions(std::u16string_view contactPhone)
{
    std::u16string s = u"软件使用说明：\r\n"
                       u"1、本软件只能查询2024年霁县教育系统部分学校公开招聘教师笔试成绩。\r\n"
                       u"2、查询时，必须输入准考证号和身份证号，二者缺一不可。\r\n"
                       u"3、身份证号如有字母，请输入大写字母。\r\n"
                       u"在查询过程中，如有疑问请致电";
    s += contactPhone;
    s += u"。";
    return s;
}

std::u16string accessibleName(std::u16string_view caption)
{
    std::u16string s;
    for (char16_t c : caption)
        if (c != u' ' && c != u'：')
            s += c;
    return s;
}

} // namespace form::texts
