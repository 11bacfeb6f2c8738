-- National curriculum reference data and the assessment blueprint of each period: its purpose,
-- mode, size and the coverage rows that tie it to curriculum standards.

create table public.nacca_curriculum_frameworks (
  id uuid primary key default gen_random_uuid(),
  code text not null unique,
  name text not null,
  phase_name text not null,
  source_url text,
  min_level integer not null,
  max_level integer not null,
  check (min_level <= max_level),
  -- The lookup by class level must find at most one framework.
  constraint nacca_curriculum_frameworks_levels_excl
    exclude using gist (int4range(min_level, max_level, '[]') with &&)
);

insert into public.nacca_curriculum_frameworks (code, name, phase_name, source_url, min_level, max_level) values
  ('B1-B3', 'Standards-Based Curriculum (SBC)', 'Lower Primary · Key Phase 2', 'https://nacca.gov.gh/', 1, 3),
  ('B4-B6', 'Standards-Based Curriculum (SBC)', 'Upper Primary · Key Phase 3', 'https://nacca.gov.gh/', 4, 6),
  ('B7-B9', 'Common Core Programme (CCP)', 'Junior High School · Key Phase 4', 'https://nacca.gov.gh/', 7, 9);

create table public.nacca_core_competences (
  code text primary key,
  name text not null,
  description text not null default '',
  active boolean not null default true
);

insert into public.nacca_core_competences (code, name, description) values
  ('CP', 'Critical Thinking and Problem Solving',
   'Reasons through problems, weighs evidence and arrives at sound solutions.'),
  ('CI', 'Creativity and Innovation', 'Generates new ideas and puts them to practical use.'),
  ('CC', 'Communication and Collaboration', 'Shares ideas clearly and works well with others.'),
  ('CG', 'Cultural Identity and Global Citizenship',
   'Values own culture while engaging responsibly with the wider world.'),
  ('PL', 'Personal Development and Leadership', 'Knows own strengths, takes initiative and leads by example.'),
  ('DL', 'Digital Literacy', 'Finds, evaluates and creates information safely with digital tools.');

create table public.assessment_blueprints (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  assessment_period_id uuid not null references public.assessment_periods (id) on delete cascade,
  curriculum_framework_id uuid references public.nacca_curriculum_frameworks (id),
  purpose text not null,
  mode text not null,
  duration_minutes integer not null check (duration_minutes > 0),
  total_marks numeric not null check (total_marks > 0),
  curriculum_version text,
  teacher_notes text not null default '',
  created_by uuid default auth.uid() references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint assessment_blueprints_assessment_period_id_key unique (assessment_period_id)
);
create index assessment_blueprints_school_idx on public.assessment_blueprints (school_id);

create table public.assessment_blueprint_items (
  id uuid primary key default gen_random_uuid(),
  blueprint_id uuid not null references public.assessment_blueprints (id) on delete cascade,
  sequence_no integer not null,
  strand text,
  sub_strand text,
  content_standard_code text,
  indicator_code text,
  cognitive_level text,
  item_type text,
  marks numeric not null check (marks > 0),
  core_competences jsonb not null default '[]' check (jsonb_typeof(core_competences) = 'array'),
  notes text not null default '',
  created_at timestamptz not null default now()
);
create index assessment_blueprint_items_blueprint_idx on public.assessment_blueprint_items (blueprint_id, sequence_no);

-- The blueprint belongs to its period's school; its creator is whoever wrote it first.
create function velmora_private.assessment_blueprints_stamp() returns trigger
language plpgsql
as $$
begin
  if new.school_id is distinct from velmora_private.period_school(new.assessment_period_id) then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if tg_op = 'INSERT' then
    if velmora_private.is_client_statement() then
      new.created_by := auth.uid();
    end if;
  else
    new.created_by := old.created_by;
    new.created_at := old.created_at;
    new.updated_at := clock_timestamp();
  end if;
  return new;
end $$;
create trigger assessment_blueprints_stamp before insert or update on public.assessment_blueprints
  for each row execute function velmora_private.assessment_blueprints_stamp();

-- The blueprints the caller may change: all of the school's for its administrators, those of
-- its teaching scopes for a teacher; none while the school is suspended.
create function velmora_private.writable_blueprints() returns setof uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select b.id from public.assessment_blueprints b
  where b.school_id = velmora_private.admin_write_school()
     or (b.school_id = velmora_private.staff_write_school()
         and b.assessment_period_id in (select velmora_private.scope_periods()))
$$;

-- p_items: the coverage rows in order, each an object with strand, sub_strand,
-- content_standard_code, indicator_code, cognitive_level, item_type (texts), marks (number
-- above 0), core_competences (array of competence codes) and notes; other keys (the stored id,
-- blueprint_id, sequence_no and created_at of rows read back) are ignored. The blueprint and all
-- of its rows are replaced in one transaction; rows are numbered 1..n in the given order.
-- Returns the stored blueprint as the period's blueprint read gives it, with its framework and
-- its rows.
create function public.velmora_save_assessment_blueprint(
  p_period_id uuid, p_framework_id uuid, p_purpose text, p_mode text, p_duration_minutes integer,
  p_total_marks numeric, p_curriculum_version text, p_teacher_notes text, p_items jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.staff_period(p_period_id);
  v_text_keys constant text[] := array['strand', 'sub_strand', 'content_standard_code', 'indicator_code',
                                       'cognitive_level', 'item_type', 'notes'];
  v_blueprint uuid;
begin
  if coalesce(p_duration_minutes, 0) <= 0 or p_duration_minutes > 1440
     or coalesce(p_total_marks, 0) <= 0 or p_total_marks > 10000
     or jsonb_typeof(p_items) is distinct from 'array' or jsonb_array_length(p_items) not between 1 and 200 then
    raise exception 'Enter valid duration and total marks, and add at least one curriculum coverage row.';
  end if;
  if p_framework_id is not null
     and not exists (select from public.nacca_curriculum_frameworks where id = p_framework_id) then
    raise exception 'Choose a curriculum framework for this blueprint.';
  end if;
  if length(coalesce(p_purpose, '')) > 200 or length(coalesce(p_mode, '')) > 200
     or length(coalesce(p_curriculum_version, '')) > 500 or length(coalesce(p_teacher_notes, '')) > 4000
     or exists (select from jsonb_array_elements(p_items) i(v), unnest(v_text_keys) k
                where jsonb_typeof(i.v) <> 'object'
                   or jsonb_typeof(i.v -> k) not in ('string', 'null')
                   or length(i.v ->> k) > 1000) then
    raise exception 'A blueprint field is too long or not text.';
  end if;
  if exists (select from jsonb_array_elements(p_items) i(v)
             where jsonb_typeof(i.v -> 'marks') is distinct from 'number' or (i.v ->> 'marks')::numeric <= 0
                or (i.v ->> 'marks')::numeric > 10000) then
    raise exception 'Enter marks greater than zero.';
  end if;
  if exists (select from jsonb_array_elements(p_items) i(v)
             where jsonb_typeof(coalesce(i.v -> 'core_competences', '[]')) <> 'array'
                or exists (select from jsonb_array_elements(coalesce(i.v -> 'core_competences', '[]')) c(code)
                           where jsonb_typeof(c.code) <> 'string'
                              or not exists (select from public.nacca_core_competences n
                                             where n.code = c.code #>> '{}'))) then
    raise exception 'Choose core competences from the list.';
  end if;

  insert into public.assessment_blueprints as b
    (school_id, assessment_period_id, curriculum_framework_id, purpose, mode, duration_minutes, total_marks,
     curriculum_version, teacher_notes, created_by)
  values (v_period.school_id, p_period_id, p_framework_id, coalesce(btrim(p_purpose), ''),
          coalesce(btrim(p_mode), ''), p_duration_minutes, p_total_marks,
          nullif(btrim(coalesce(p_curriculum_version, '')), ''), btrim(coalesce(p_teacher_notes, '')), auth.uid())
  on conflict (assessment_period_id) do update
    set curriculum_framework_id = excluded.curriculum_framework_id, purpose = excluded.purpose,
        mode = excluded.mode, duration_minutes = excluded.duration_minutes, total_marks = excluded.total_marks,
        curriculum_version = excluded.curriculum_version, teacher_notes = excluded.teacher_notes
  returning b.id into v_blueprint;

  delete from public.assessment_blueprint_items where blueprint_id = v_blueprint;
  insert into public.assessment_blueprint_items
    (blueprint_id, sequence_no, strand, sub_strand, content_standard_code, indicator_code, cognitive_level,
     item_type, marks, core_competences, notes)
  select v_blueprint, i.n, i.v ->> 'strand', i.v ->> 'sub_strand', i.v ->> 'content_standard_code',
         i.v ->> 'indicator_code', i.v ->> 'cognitive_level', i.v ->> 'item_type', (i.v ->> 'marks')::numeric,
         coalesce(i.v -> 'core_competences', '[]'), coalesce(i.v ->> 'notes', '')
  from jsonb_array_elements(p_items) with ordinality i(v, n);

  return (
    select to_jsonb(b) || jsonb_build_object(
      'nacca_curriculum_frameworks',
        (select jsonb_build_object('code', f.code, 'name', f.name, 'phase_name', f.phase_name,
                                   'source_url', f.source_url)
         from public.nacca_curriculum_frameworks f where f.id = b.curriculum_framework_id),
      'assessment_blueprint_items',
        (select jsonb_agg(to_jsonb(i) order by i.sequence_no)
         from public.assessment_blueprint_items i where i.blueprint_id = b.id))
    from public.assessment_blueprints b where b.id = v_blueprint);
end $$;

revoke all on all functions in schema velmora_private from public;
grant execute on function velmora_private.writable_blueprints() to authenticated;
revoke all on function public.velmora_save_assessment_blueprint(uuid, uuid, text, text, integer, numeric, text,
                                                                text, jsonb) from public, anon;
grant execute on function public.velmora_save_assessment_blueprint(uuid, uuid, text, text, integer, numeric, text,
                                                                   text, jsonb) to authenticated;

-- Row rules. Reference data is read by any signed-in staff member; blueprints by the staff of the
-- school and written by its administrators or the period's scope teachers.
alter table public.nacca_curriculum_frameworks enable row level security;
alter table public.nacca_core_competences enable row level security;
alter table public.assessment_blueprints enable row level security;
alter table public.assessment_blueprint_items enable row level security;

create policy nacca_curriculum_frameworks_read on public.nacca_curriculum_frameworks for select to authenticated
  using ((select velmora_private.staff_school()) is not null or (select velmora_private.is_operator()));
grant select on public.nacca_curriculum_frameworks to authenticated;

create policy nacca_core_competences_read on public.nacca_core_competences for select to authenticated
  using ((select velmora_private.staff_school()) is not null or (select velmora_private.is_operator()));
grant select on public.nacca_core_competences to authenticated;

create policy assessment_blueprints_read on public.assessment_blueprints for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
create policy assessment_blueprints_insert on public.assessment_blueprints for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school())
              or (school_id = (select velmora_private.staff_write_school())
                  and assessment_period_id in (select velmora_private.scope_periods())));
create policy assessment_blueprints_update on public.assessment_blueprints for update to authenticated
  using (school_id = (select velmora_private.admin_write_school())
         or (school_id = (select velmora_private.staff_write_school())
             and assessment_period_id in (select velmora_private.scope_periods())))
  with check (school_id = (select velmora_private.admin_write_school())
              or (school_id = (select velmora_private.staff_write_school())
                  and assessment_period_id in (select velmora_private.scope_periods())));
grant select, insert, update on public.assessment_blueprints to authenticated;

create policy assessment_blueprint_items_read on public.assessment_blueprint_items for select to authenticated
  using (blueprint_id in (select b.id from public.assessment_blueprints b
                          where b.school_id = (select velmora_private.staff_school())));
create policy assessment_blueprint_items_insert on public.assessment_blueprint_items for insert to authenticated
  with check (blueprint_id in (select velmora_private.writable_blueprints()));
create policy assessment_blueprint_items_delete on public.assessment_blueprint_items for delete to authenticated
  using (blueprint_id in (select velmora_private.writable_blueprints()));
grant select, insert, delete on public.assessment_blueprint_items to authenticated;
