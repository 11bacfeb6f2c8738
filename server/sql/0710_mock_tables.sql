-- Basic 9 mock examinations: sittings with their papers, the learners snapshot taken at creation,
-- one raw mark per learner and paper, and the reasons given for reopening. Internal tables: the
-- mock procedures of 0711 are the only way in.

create table velmora_private.mock_sittings (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  class_id uuid not null references public.classes (id),
  academic_year_id uuid not null references public.academic_years (id),
  title text not null check (length(title) between 1 and 100),
  exam_date date not null,
  status text not null default 'draft' check (status in ('draft', 'published')),
  revision integer not null default 1,
  grade_minima jsonb not null check (jsonb_typeof(grade_minima) = 'array' and jsonb_array_length(grade_minima) = 9),
  created_by uuid not null references auth.users (id),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  published_at timestamptz
);
create index mock_sittings_class_idx on velmora_private.mock_sittings (school_id, class_id, academic_year_id);
create trigger mock_sittings_touch before update on velmora_private.mock_sittings
  for each row execute function velmora_private.touch_updated_at();

-- Amounts of at most two decimals: paper maxima, weights and raw marks.
create function velmora_private.has_two_decimals(p_value numeric) returns boolean
language sql immutable
as $$ select p_value = round(p_value, 2) $$;

create table velmora_private.mock_papers (
  id uuid primary key default gen_random_uuid(),
  sitting_id uuid not null references velmora_private.mock_sittings (id) on delete cascade,
  subject_id uuid not null references public.subjects (id),
  subject_name text not null,
  title text not null check (length(title) between 1 and 100),
  max_score numeric not null
    check (max_score > 0 and max_score <= 10000 and velmora_private.has_two_decimals(max_score)),
  weight_percent numeric not null
    check (weight_percent > 0 and weight_percent <= 100 and velmora_private.has_two_decimals(weight_percent)),
  position integer not null,
  unique (sitting_id, position)
);
create unique index mock_papers_title_key on velmora_private.mock_papers (sitting_id, subject_id, lower(title));

create table velmora_private.mock_register (
  sitting_id uuid not null references velmora_private.mock_sittings (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  full_name text not null,
  student_code text not null,
  index_number text check (length(index_number) between 1 and 32 and index_number = btrim(index_number)),
  position integer not null,
  primary key (sitting_id, student_id)
);
create unique index mock_register_index_number_key on velmora_private.mock_register (sitting_id, lower(index_number))
  where index_number is not null;

-- A missing mark is a missing row: a row always holds a score.
create table velmora_private.mock_marks (
  paper_id uuid not null references velmora_private.mock_papers (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  raw_score numeric not null check (raw_score >= 0 and velmora_private.has_two_decimals(raw_score)),
  updated_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default now(),
  primary key (paper_id, student_id)
);

create table velmora_private.mock_reopen_log (
  id uuid primary key default gen_random_uuid(),
  sitting_id uuid not null references velmora_private.mock_sittings (id) on delete cascade,
  reason text not null check (length(reason) between 5 and 500),
  reopened_by uuid references auth.users (id) on delete set null,
  reopened_at timestamptz not null default now()
);
create index mock_reopen_log_sitting_idx on velmora_private.mock_reopen_log (sitting_id);

revoke all on function velmora_private.has_two_decimals(numeric) from public;
