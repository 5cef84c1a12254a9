# Who issues the program and what it is called: the .deb's fields and the
# .exe's version resource take these from here.
set(SCORE_QUERY_PRODUCT_NAME "2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件")
set(SCORE_QUERY_OFFICE "霁县事业单位公开招聘工作领导小组办公室")
set(SCORE_QUERY_COPYRIGHT_YEAR 2024)
