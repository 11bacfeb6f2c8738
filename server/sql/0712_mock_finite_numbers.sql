-- A mock mark is a finite number (numeric also accepts 'NaN' and the infinities, which the lower
-- bound alone lets through). mock_papers.max_score and weight_percent are bounded on both sides
-- and refuse them already, as do the exam tables' marks (0700).
alter table velmora_private.mock_marks
  add constraint mock_marks_raw_score_finite
  check (raw_score not in ('NaN', 'Infinity', '-Infinity'));
