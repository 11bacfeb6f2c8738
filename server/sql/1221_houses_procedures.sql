-- Houses of the caller's school: one snapshot for the houses page, and assignment of learners to a
-- house (or out of every house) by an administrator.

create function public.velmora_house_snapshot() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_year public.academic_years;
begin
  select * into v_year from public.academic_years where school_id = v_school and is_current;
  return jsonb_build_object(
    'school_name', (select name from public.schools where id = v_school),
    'academic_year', v_year.name,
    'can_write', coalesce(velmora_private.admin_write_school() = v_school, false),
    'houses', coalesce((
      select jsonb_agg(jsonb_build_object(
               'id', h.id, 'name', h.name,
               'member_count', (select count(*) from velmora_private.student_houses m
                                join public.students s on s.id = m.student_id and s.status = 'active'
                                where m.house_id = h.id))
             order by h.sort_order, h.name)
      from velmora_private.school_houses h where h.school_id = v_school), '[]'),
    'classes', coalesce((
      select jsonb_agg(jsonb_build_object('id', c.id, 'name', c.name) order by c.level, c.name)
      from public.classes c where c.school_id = v_school and c.active), '[]'),
    'learners', coalesce((
      select jsonb_agg(jsonb_build_object(
               'id', s.id, 'full_name', s.full_name, 'student_code', s.student_code, 'gender', s.gender,
               'class_id', c.id, 'class_name', c.name, 'house_id', h.id, 'house_name', h.name)
             order by s.full_name, s.id)
      from public.students s
      left join public.student_enrolments e on e.student_id = s.id and e.academic_year_id = v_year.id
      left join public.classes c on c.id = e.class_id
      left join velmora_private.student_houses m on m.student_id = s.id
      left join velmora_private.school_houses h on h.id = m.house_id
      where s.school_id = v_school and s.status = 'active'), '[]'));
end $$;

create function public.velmora_assign_student_houses(p_student_ids jsonb, p_house_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can assign school houses.');
  v_ids uuid[];
begin
  if jsonb_typeof(p_student_ids) is distinct from 'array' or jsonb_array_length(p_student_ids) > 500 then
    raise exception 'Assign at most 500 learners at a time.';
  end if;
  if exists (select from jsonb_array_elements(p_student_ids) v
             where jsonb_typeof(v) <> 'string'
                or (v #>> '{}') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$') then
    raise exception 'A selected learner does not belong to your school.';
  end if;
  v_ids := array(select distinct (v #>> '{}')::uuid from jsonb_array_elements(p_student_ids) v);
  if (select count(*) from public.students where id = any (v_ids) and school_id = v_school) <> cardinality(v_ids) then
    raise exception 'A selected learner does not belong to your school.';
  end if;

  if p_house_id is null then
    delete from velmora_private.student_houses where student_id = any (v_ids);
    return;
  end if;
  if not exists (select from velmora_private.school_houses where id = p_house_id and school_id = v_school) then
    raise exception 'Choose a house of your school.';
  end if;
  insert into velmora_private.student_houses (student_id, school_id, house_id, assigned_by)
    select id, v_school, p_house_id, auth.uid() from unnest(v_ids) as id
  on conflict (student_id) do update
    set house_id = excluded.house_id, assigned_by = excluded.assigned_by, assigned_at = now();
end $$;
