-- A mark of the SBA register is a finite number (numeric also accepts 'NaN' and the infinities,
-- which the lower bound alone lets through). sba_activities.max_score is bounded on both sides
-- and refuses them already.
alter table velmora_private.sba_activity_scores
  add constraint sba_activity_scores_raw_score_finite
  check (raw_score not in ('NaN', 'Infinity', '-Infinity'));
