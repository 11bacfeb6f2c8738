-- Examination papers with their sections and questions, the question bank, and the examination
-- sessions with their invigilators: tables and row rules. The workflow procedures follow in 0701.
--
-- Who works on a paper: an administrator on every paper of the school, any other member of staff
-- on the papers of assessment periods whose class, subject and academic year they teach. The
-- sets below are computed once per statement and probed as a hash, so the rules cost the same in
-- a school of any size.

-- The caller's school while the caller is active staff and the school is not suspended.
create or replace function velmora_private.staff_write_school() returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id from public.schools s
  where s.id = velmora_private.staff_school() and s.platform_status <> 'suspended'
$$;

-- The assessment periods of the caller's school that fall in the caller's teaching scopes.
create function velmora_private.scope_period_ids() returns setof uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select p.id
  from public.teacher_assignments a
  join public.terms t on t.academic_year_id = a.academic_year_id
  join public.assessment_periods p
    on p.term_id = t.id and p.class_id = a.class_id and p.subject_id = a.subject_id
  where a.teacher_user_id = auth.uid() and a.school_id = (select velmora_private.staff_school())
$$;

create table public.exam_papers (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  assessment_period_id uuid not null references public.assessment_periods (id),
  title text not null check (length(title) <= 200),
  paper_code text not null default '' check (length(paper_code) <= 60),
  instructions text not null default '' check (length(instructions) <= 5000),
  duration_minutes integer not null check (duration_minutes between 1 and 1440),
  total_marks numeric not null check (total_marks > 0 and total_marks <= 10000),
  status text not null default 'draft' check (status in ('draft', 'review', 'published', 'archived')),
  created_by uuid not null references auth.users (id),
  reviewed_by uuid references auth.users (id),
  published_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index exam_papers_school_idx on public.exam_papers (school_id, created_at);
create index exam_papers_period_idx on public.exam_papers (assessment_period_id);
create trigger exam_papers_touch before update on public.exam_papers
  for each row execute function velmora_private.touch_updated_at();

-- A paper examines a period of its own school; a client's new paper carries no review marks.
create function velmora_private.exam_papers_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from public.assessment_periods
                 where id = new.assessment_period_id and school_id = new.school_id) then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if tg_op = 'INSERT' and velmora_private.is_client_statement() then
    new.reviewed_by := null;
    new.published_at := null;
  end if;
  return new;
end $$;
create trigger exam_papers_guard before insert or update of assessment_period_id, school_id
  on public.exam_papers for each row execute function velmora_private.exam_papers_guard();

create table public.exam_sections (
  id uuid primary key default gen_random_uuid(),
  paper_id uuid not null references public.exam_papers (id) on delete cascade,
  title text not null check (length(title) <= 200),
  instructions text not null default '' check (length(instructions) <= 2000),
  sequence_no integer not null check (sequence_no between 1 and 10000),
  created_at timestamptz not null default now()
);
create index exam_sections_paper_idx on public.exam_sections (paper_id);

-- Options are a list of at most ten texts.
create function velmora_private.is_option_list(p_options jsonb) returns boolean
language sql immutable
as $$
  select p_options is null
      or (jsonb_typeof(p_options) = 'array' and jsonb_array_length(p_options) <= 10
          and not jsonb_path_exists(p_options, '$[*] ? (@.type() != "string")')
          and length(p_options::text) <= 10000)
$$;

-- Core competences are a list of at most thirty short texts.
create function velmora_private.is_competence_list(p_list jsonb) returns boolean
language sql immutable
as $$
  select jsonb_typeof(p_list) = 'array' and jsonb_array_length(p_list) <= 30
     and not jsonb_path_exists(p_list, '$[*] ? (@.type() != "string")')
     and length(p_list::text) <= 3000
$$;

create table public.exam_questions (
  id uuid primary key default gen_random_uuid(),
  paper_id uuid not null references public.exam_papers (id) on delete cascade,
  section_id uuid references public.exam_sections (id) on delete set null,
  sequence_no integer not null check (sequence_no between 1 and 10000),
  question_text text not null check (length(question_text) <= 10000),
  question_type text not null check (question_type in ('multiple_choice', 'true_false', 'short_answer', 'essay')),
  marks numeric not null check (marks > 0 and marks <= 10000),
  options jsonb check (velmora_private.is_option_list(options)),
  correct_answer text not null default '' check (length(correct_answer) <= 5000),
  explanation text not null default '' check (length(explanation) <= 5000),
  curriculum_framework_id uuid,
  strand text check (length(strand) <= 500),
  sub_strand text check (length(sub_strand) <= 500),
  content_standard_code text check (length(content_standard_code) <= 100),
  indicator_code text check (length(indicator_code) <= 100),
  cognitive_level text check (cognitive_level in ('Remember', 'Understand', 'Apply', 'Analyse', 'Evaluate', 'Create')),
  core_competences jsonb not null default '[]' check (velmora_private.is_competence_list(core_competences)),
  source_question_id uuid,
  created_at timestamptz not null default now(),
  -- Two quick additions cannot give one paper two questions with one number.
  constraint exam_questions_paper_id_sequence_no_key unique (paper_id, sequence_no)
);
create index exam_questions_section_idx on public.exam_questions (section_id);

-- Sections and questions change only while their paper is open for editing. The paper's row is
-- locked for share, so a publication waits for a question being added and then counts it, and a
-- question cannot slip into a paper that was published meanwhile.
create function velmora_private.exam_content_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_row record := case when tg_op = 'DELETE' then old else new end;
  v_status text;
begin
  select status into v_status from public.exam_papers where id = v_row.paper_id for share;
  -- A question deleted with its paper finds the paper already gone.
  if found and v_status not in ('draft', 'review') then
    raise exception 'You do not have permission to change a paper that is not open for editing.'
      using errcode = '42501';
  end if;
  if tg_table_name = 'exam_questions' and tg_op = 'INSERT' then
    if new.section_id is not null
       and not exists (select from public.exam_sections where id = new.section_id and paper_id = new.paper_id) then
      raise exception 'You do not have permission to use another paper''s section.' using errcode = '42501';
    end if;
  end if;
  return v_row;
end $$;
create trigger exam_sections_guard before insert on public.exam_sections
  for each row execute function velmora_private.exam_content_guard();
create trigger exam_questions_guard before insert or delete on public.exam_questions
  for each row execute function velmora_private.exam_content_guard();

create table public.question_bank (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  subject_id uuid not null references public.subjects (id),
  class_id uuid not null references public.classes (id),
  topic_id uuid,
  subtopic_id uuid,
  question_text text not null default '' check (length(question_text) <= 10000),
  question_type text not null default 'short_answer'
    check (question_type in ('multiple_choice', 'true_false', 'short_answer', 'essay')),
  difficulty text not null default 'medium' check (difficulty in ('easy', 'medium', 'hard')),
  marks numeric not null default 1 check (marks > 0 and marks <= 10000),
  options jsonb check (velmora_private.is_option_list(options)),
  correct_answer text not null default '' check (length(correct_answer) <= 5000),
  explanation text not null default '' check (length(explanation) <= 5000),
  source text not null default 'manual' check (source in ('manual', 'ai')),
  approved boolean not null default false,
  approved_by uuid references auth.users (id),
  approved_at timestamptz,
  active boolean not null default true,
  curriculum_framework_id uuid,
  strand text check (length(strand) <= 500),
  sub_strand text check (length(sub_strand) <= 500),
  content_standard_code text check (length(content_standard_code) <= 100),
  indicator_code text check (length(indicator_code) <= 100),
  cognitive_level text check (length(cognitive_level) <= 40),
  core_competences jsonb not null default '[]' check (velmora_private.is_competence_list(core_competences)),
  created_by uuid not null references auth.users (id),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index question_bank_school_idx on public.question_bank (school_id, class_id, subject_id, approved, created_at);
create trigger question_bank_touch before update on public.question_bank
  for each row execute function velmora_private.touch_updated_at();

-- A bank question belongs to a class and subject of its own school; a client's new row carries no
-- approval.
create function velmora_private.question_bank_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from public.classes where id = new.class_id and school_id = new.school_id)
     or not exists (select from public.subjects where id = new.subject_id and school_id = new.school_id) then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if velmora_private.is_client_statement() then
    new.approved_by := null;
    new.approved_at := null;
  end if;
  return new;
end $$;
create trigger question_bank_guard before insert on public.question_bank
  for each row execute function velmora_private.question_bank_guard();

create table public.exam_sessions (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  academic_year_id uuid not null references public.academic_years (id),
  exam_paper_id uuid not null references public.exam_papers (id),
  exam_date date not null,
  start_time time not null,
  end_time time not null,
  venue text not null check (btrim(venue) <> '' and length(venue) <= 200),
  status text not null default 'draft' check (status in ('draft', 'review', 'published', 'cancelled')),
  notes text not null default '' check (length(notes) <= 2000),
  created_by uuid not null references auth.users (id),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  check (end_time > start_time)
);
create index exam_sessions_school_idx on public.exam_sessions (school_id, academic_year_id);
create index exam_sessions_paper_idx on public.exam_sessions (exam_paper_id);
create trigger exam_sessions_touch before update on public.exam_sessions
  for each row execute function velmora_private.touch_updated_at();

create table public.exam_session_invigilators (
  id uuid primary key default gen_random_uuid(),
  session_id uuid not null references public.exam_sessions (id) on delete cascade,
  teacher_user_id uuid not null references public.school_users (id) on delete cascade,
  created_at timestamptz not null default now(),
  constraint exam_session_invigilators_session_id_teacher_user_id_key unique (session_id, teacher_user_id)
);
create index exam_session_invigilators_teacher_idx on public.exam_session_invigilators (teacher_user_id);

-- Papers of the caller's school with a published session: every member of staff sees the
-- published timetable, so the title, class and subject of a scheduled paper are no secret. Its
-- sections and questions stay with the paper's own readers.
create function velmora_private.scheduled_paper_ids() returns setof uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select exam_paper_id from public.exam_sessions
  where school_id = (select velmora_private.staff_school()) and status = 'published'
$$;

-- The papers the caller works on: all papers of the school for an administrator, otherwise those
-- of the caller's teaching scopes. With p_editable, only papers open for editing in a school
-- that is not suspended.
create function velmora_private.exam_paper_ids(p_editable boolean) returns setof uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.staff_school();
begin
  if p_editable and velmora_private.staff_write_school() is null then
    return;
  end if;
  if velmora_private.admin_school() is not null then
    return query select p.id from public.exam_papers p
                 where p.school_id = v_school and (not p_editable or p.status in ('draft', 'review'));
  else
    return query select p.id from public.exam_papers p
                 where p.assessment_period_id in (select velmora_private.scope_period_ids())
                   and p.school_id = v_school and (not p_editable or p.status in ('draft', 'review'));
  end if;
end $$;

revoke all on function velmora_private.staff_write_school(), velmora_private.scope_period_ids(),
  velmora_private.scheduled_paper_ids(), velmora_private.exam_paper_ids(boolean) from public;
grant execute on function velmora_private.staff_write_school(), velmora_private.scope_period_ids(),
  velmora_private.scheduled_paper_ids(), velmora_private.exam_paper_ids(boolean) to authenticated;
revoke all on function velmora_private.exam_papers_guard(), velmora_private.exam_content_guard(),
  velmora_private.question_bank_guard() from public;

-- Row rules.
alter table public.exam_papers enable row level security;
alter table public.exam_sections enable row level security;
alter table public.exam_questions enable row level security;
alter table public.question_bank enable row level security;
alter table public.exam_sessions enable row level security;
alter table public.exam_session_invigilators enable row level security;

create policy exam_papers_read on public.exam_papers for select to authenticated
  using (school_id = (select velmora_private.staff_school())
         and ((select velmora_private.admin_school()) is not null
              or assessment_period_id in (select velmora_private.scope_period_ids())
              or id in (select velmora_private.scheduled_paper_ids())));
-- A new paper is a draft of the caller, for a period the caller works on.
create policy exam_papers_insert on public.exam_papers for insert to authenticated
  with check (school_id = (select velmora_private.staff_write_school())
              and created_by = (select auth.uid())
              and status = 'draft'
              and ((select velmora_private.admin_school()) is not null
                   or assessment_period_id in (select velmora_private.scope_period_ids())));
-- Clients change only the status (see the grant), and only from draft to review; publication,
-- reopening and archiving go through the procedures.
create policy exam_papers_update on public.exam_papers for update to authenticated
  using (status = 'draft' and school_id = (select velmora_private.staff_write_school())
         and ((select velmora_private.admin_school()) is not null
              or assessment_period_id in (select velmora_private.scope_period_ids())))
  with check (status in ('draft', 'review') and school_id = (select velmora_private.staff_write_school()));
create policy exam_papers_delete on public.exam_papers for delete to authenticated
  using (status = 'draft' and school_id = (select velmora_private.admin_write_school()));
grant select, delete on public.exam_papers to authenticated;
grant insert (school_id, assessment_period_id, title, paper_code, instructions, duration_minutes,
              total_marks, status, created_by) on public.exam_papers to authenticated;
grant update (status) on public.exam_papers to authenticated;

create policy exam_sections_read on public.exam_sections for select to authenticated
  using (paper_id in (select velmora_private.exam_paper_ids(false)));
create policy exam_sections_insert on public.exam_sections for insert to authenticated
  with check (paper_id in (select velmora_private.exam_paper_ids(true)));
grant select on public.exam_sections to authenticated;
grant insert (paper_id, title, instructions, sequence_no) on public.exam_sections to authenticated;

create policy exam_questions_read on public.exam_questions for select to authenticated
  using (paper_id in (select velmora_private.exam_paper_ids(false)));
create policy exam_questions_insert on public.exam_questions for insert to authenticated
  with check (paper_id in (select velmora_private.exam_paper_ids(true)));
create policy exam_questions_delete on public.exam_questions for delete to authenticated
  using (paper_id in (select velmora_private.exam_paper_ids(true)));
grant select, delete on public.exam_questions to authenticated;
grant insert (paper_id, section_id, sequence_no, question_text, question_type, marks, options,
              correct_answer, explanation, curriculum_framework_id, strand, sub_strand,
              content_standard_code, indicator_code, cognitive_level, core_competences,
              source_question_id) on public.exam_questions to authenticated;

create policy question_bank_read on public.question_bank for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
-- Staff file drafts under their own name; no client can insert an approved question.
create policy question_bank_insert on public.question_bank for insert to authenticated
  with check (school_id = (select velmora_private.staff_write_school())
              and created_by = (select auth.uid()) and not approved);
-- Drafts are corrected until approved; approval goes through approve_ai_question.
create policy question_bank_update on public.question_bank for update to authenticated
  using (not approved and school_id = (select velmora_private.staff_write_school()))
  with check (not approved and school_id = (select velmora_private.staff_write_school()));
grant select on public.question_bank to authenticated;
grant insert (school_id, subject_id, class_id, topic_id, subtopic_id, question_text, question_type,
              difficulty, marks, options, correct_answer, explanation, source, created_by, approved,
              active, curriculum_framework_id, strand, sub_strand, content_standard_code,
              indicator_code, cognitive_level, core_competences) on public.question_bank to authenticated;
grant update (question_text, correct_answer, explanation, marks, options) on public.question_bank
  to authenticated;

-- Administrators see every session of the school; other staff the published ones.
create policy exam_sessions_read on public.exam_sessions for select to authenticated
  using (school_id = (select velmora_private.staff_school())
         and (status = 'published' or (select velmora_private.admin_school()) is not null));
grant select on public.exam_sessions to authenticated;

create policy exam_session_invigilators_read on public.exam_session_invigilators for select
  to authenticated
  using (session_id in (select s.id from public.exam_sessions s));
grant select on public.exam_session_invigilators to authenticated;
