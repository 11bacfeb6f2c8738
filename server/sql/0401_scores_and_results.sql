-- Component marks, the grading scale and the result rows that the results procedures write.

-- One raw mark per learner and component of a period. A cleared mark is a deleted row. Written
-- only by procedures; `updated_at` is the value that the optimistic check of a save compares.
create table public.scores (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  assessment_period_id uuid not null references public.assessment_periods (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  component_id uuid not null references public.assessment_components (id),
  raw_score numeric not null check (raw_score >= 0),
  updated_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default clock_timestamp(),
  constraint scores_assessment_period_id_student_id_component_id_key
    unique (assessment_period_id, student_id, component_id)
);
create index scores_student_idx on public.scores (student_id);
create index scores_component_idx on public.scores (component_id);
create trigger scores_touch before update on public.scores
  for each row execute function velmora_private.touch_updated_at();

-- Grade bands: inclusive lower bounds of the total out of 100. A school with rows of its own uses
-- them alone; every other school uses the default rows (school_id null).
create table velmora_private.grading_scales (
  id uuid primary key default gen_random_uuid(),
  school_id uuid references public.schools (id) on delete cascade,
  min_total numeric not null check (min_total >= 0 and min_total <= 100),
  grade text not null,
  proficiency text not null,
  remark text not null,
  constraint grading_scales_school_id_min_total_key unique nulls not distinct (school_id, min_total)
);

insert into velmora_private.grading_scales (school_id, min_total, grade, proficiency, remark) values
  (null, 90, '1', 'Highest', 'Excellent'),
  (null, 80, '2', 'Higher', 'Very good'),
  (null, 70, '3', 'High', 'Good'),
  (null, 60, '4', 'High average', 'Credit'),
  (null, 55, '5', 'Average', 'Credit'),
  (null, 50, '6', 'Low average', 'Credit'),
  (null, 40, '7', 'Low', 'Pass'),
  (null, 35, '8', 'Lower', 'Pass'),
  (null, 0, '9', 'Lowest', 'Fail');

-- Calculated results, one per learner and period.
create table public.result_records (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  assessment_period_id uuid not null references public.assessment_periods (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  internal_score numeric,
  exam_score numeric,
  total_score numeric,
  grade text,
  proficiency text,
  remark text,
  position integer,
  status text not null check (status in ('incomplete', 'calculated', 'approved')),
  calculated_at timestamptz not null default now(),
  constraint result_records_assessment_period_id_student_id_key unique (assessment_period_id, student_id)
);
create index result_records_school_idx on public.result_records (school_id);
create index result_records_student_idx on public.result_records (student_id);

revoke all on velmora_private.grading_scales from public;

-- Row rules.
alter table public.scores enable row level security;
alter table public.result_records enable row level security;

create policy scores_read on public.scores for select to authenticated
  using (school_id = (select velmora_private.admin_school())
         or assessment_period_id in (select velmora_private.scope_periods()));
grant select on public.scores to authenticated;

create policy result_records_read on public.result_records for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
grant select on public.result_records to authenticated;
