-- numeric accepts 'NaN', 'Infinity' and '-Infinity', and NaN sorts above every number, so a check
-- with only a lower bound lets all three through (a blueprint of "NaN" marks). Every numeric
-- check of the assessment tables also refuses them. Checks bounded on both sides refuse them
-- already: assessment_components.weight_percent, velmora_private.grading_scales.min_total.
alter table public.assessment_components
  add constraint assessment_components_max_score_finite
  check (max_score not in ('NaN', 'Infinity', '-Infinity'));
alter table public.scores
  add constraint scores_raw_score_finite
  check (raw_score not in ('NaN', 'Infinity', '-Infinity'));
alter table public.assessment_blueprints
  add constraint assessment_blueprints_total_marks_finite
  check (total_marks not in ('NaN', 'Infinity', '-Infinity'));
alter table public.assessment_blueprint_items
  add constraint assessment_blueprint_items_marks_finite
  check (marks not in ('NaN', 'Infinity', '-Infinity'));
