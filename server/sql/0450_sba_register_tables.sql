-- The SBA activity register of an assessment period: the class-score activities a teacher keeps
-- (assignments, classwork, class tests, each with its own maximum), the raw mark of every learner
-- per activity, and the register's revision, which every change raises by one and every change
-- must name. Reached only through velmora_sba_register and velmora_save_sba_register.

create table velmora_private.sba_registers (
  assessment_period_id uuid primary key references public.assessment_periods (id) on delete cascade,
  school_id uuid not null references public.schools (id) on delete cascade,
  revision integer not null default 1,
  -- The revision whose SBA totals were last written into the period's class component.
  applied_revision integer,
  updated_at timestamptz not null default now()
);

create table velmora_private.sba_activities (
  id uuid primary key default gen_random_uuid(),
  assessment_period_id uuid not null references velmora_private.sba_registers (assessment_period_id)
    on delete cascade,
  title text not null check (btrim(title) <> '' and char_length(title) <= 120),
  kind text not null check (kind in ('assignment', 'classwork', 'test')),
  max_score numeric not null
    check (max_score > 0 and max_score <= 10000 and max_score = round(max_score, 2)),
  -- An archived activity keeps its marks but counts in no total.
  archived boolean not null default false,
  sequence_no integer not null,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  constraint sba_activities_assessment_period_id_sequence_no_key unique (assessment_period_id, sequence_no)
);

-- A missing mark is an absent row, never a null.
create table velmora_private.sba_activity_scores (
  activity_id uuid not null references velmora_private.sba_activities (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  raw_score numeric not null check (raw_score >= 0 and raw_score = round(raw_score, 2)),
  updated_at timestamptz not null default clock_timestamp(),
  primary key (activity_id, student_id)
);
create index sba_activity_scores_student_idx on velmora_private.sba_activity_scores (student_id);

revoke all on velmora_private.sba_registers, velmora_private.sba_activities,
  velmora_private.sba_activity_scores from public;
