-- A reviewer may give a bank question 0 marks; negative marks stay refused.
alter table public.question_bank drop constraint question_bank_marks_check,
  add constraint question_bank_marks_check check (marks >= 0 and marks <= 10000);
